#include "soak/soak.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "app/program.h"
#include "console/headless_platform.h"
#include "console/key_decoding.h"
#include "frontmatter/status_line.h"
#include "navigation/main_menu.h"
#include "records/catalogue.h"
#include "records/layout.h"
#include "records/shelf.h"
#include "records/topic_table.h"
#include "records/tables.h"

namespace misadose::soak {

namespace {

constexpr auto kLineBlocks = static_cast<std::size_t>(LineBlocks::kCount);
constexpr auto kAbstractBlocksMax = static_cast<std::size_t>(kNonEnglishReferences * kAbstractLinesMax);
constexpr std::size_t kMainMenuLines = kClassCount;
// ESC presses that must lead the program out once the keys are spent.
constexpr std::uint64_t kWindDownKeys = 2000;
// Polls without a key taken, and clock time without a poll, that count as
// a wait without end.
constexpr std::uint64_t kPollsWithoutKey = 1'000'000;
constexpr std::uint64_t kMsWithoutPoll = 3'600'000;

// What the soak puts into the line blocks LineBlocks lends the TopicShelf
// before a reader first fills them, as blocks fresh from a heap might hold
// anything. While no data file holds this byte the screen must never show
// it.
constexpr char kUnfilled = '\x04';

// A failure that leaves the program where it cannot be led out.
struct Stuck {
  std::string what;
};

bool SameBelowStatusLine(const ScreenCells& a, const ScreenCells& b) {
  return std::equal(a.begin() + kCols, a.end(), b.begin() + kCols);
}

// What the screen shows when the main menu waits with line `line`
// highlighted, made afresh: background, title bar, main menu, with the
// note the program puts on its row 24 for the data it reads.
std::array<ScreenCells, kMainMenuLines> FreshMainMenus(const std::string& note) {
  std::array<ScreenCells, kMainMenuLines> pictures{};
  for (std::size_t line = 0; line < kMainMenuLines; ++line) {
    HeadlessPlatform p;
    Ui ui(p);
    DrawBackground(ui);
    DrawTitleBar(ui);
    p.Then([&] { pictures[line] = p.Cells(); });
    p.Key(keys::kEsc);
    MainMenu menu(static_cast<int>(line));
    menu.SetNote(note);
    menu.Run(ui);
  }
  return pictures;
}

// The windows under the main menu while it waits: the background, the
// title bar, and its help box, exit box and list.
constexpr Rect kMainMenuList{6, 0, 18, 23};
std::vector<WindowOutline> MainMenuStack() {
  return {
      {Rect{0, 0, 24, 79}, false, ""}, {Rect{1, 0, 3, 35}, true, ""},        {Rect{21, 17, 23, 62}, true, ""},
      {Rect{21, 0, 23, 15}, true, ""}, {Rect{24, 0, 24, 79}, false, ""}, {kMainMenuList, true, "Main Menu"},
  };
}

// The lines of the main menu's list that show highlighted: line i stands
// on the list's interior row i.
std::vector<int> HighlightedMenuLines(const HeadlessPlatform& p) {
  static_assert(kMainMenuList.Height() - 2 == kClassCount);
  std::vector<int> lines;
  for (int line = 0; line < static_cast<int>(kMainMenuLines); ++line) {
    for (int col = kMainMenuList.left + 1; col < kMainMenuList.right; ++col) {
      if (p.At(kMainMenuList.top + 1 + line, col).attr == kAttrSelected) {
        lines.push_back(line);
        break;
      }
    }
  }
  return lines;
}

// How often each kind of key is drawn on a screen, out of their sum: the
// cursor keys, Enter, ESC, the other keys, a pause; '/' or F3 (Find); a
// character typed (or Backspace); the paging keys; a mouse event; an Alt
// chord or Ctrl-\ as the terminal sends them.
struct Weights {
  std::uint32_t up, down, enter, esc, other, pause;
  std::uint32_t find = 0, type = 0, page = 2, mouse = 2, chord = 2;
};

Weights WeightsOn(ScreenId s, std::uint32_t patience) {
  switch (s) {
    case ScreenId::kMainMenu:
      return {30, 40, 25, 1, 8, 4, 3};  // ESC there ends the program
    case ScreenId::kIncidentMenu:
      return {25, 30, 30, 5, 8, 4, 2};
    case ScreenId::kTopicMenu:
      return {25, 35, 30, 5, 6, 4, 3};
    case ScreenId::kIndications:
    case ScreenId::kManagementMenu:
    case ScreenId::kNonEnglishList:
      return {25, 40, 20, patience, 6, 3, 1};
    case ScreenId::kFind:
      // Mostly typing: short queries of common letters find something.
      return {10, 15, 8, 1 + patience / 2, 3, 2, 0, 45, 4, 3};
    case ScreenId::kKeyHelp:
      return {5, 5, 5, 5, 10, 3};
    default:
      return {25, 45, 8, patience, 8, 3, 1};
  }
}

// What the soak types into Find: common letters and blanks, so that short
// queries match; a backspace now and then.
constexpr std::string_view kTyped = "aeiourstnlmcdph  ";
constexpr std::array<KeyStroke, 4> kPagingKeys = {keys::kPgUp, keys::kPgDn, keys::kHome, keys::kEnd};

// Alt chords (ESC and a key in one write) and Ctrl-\, the bytes a terminal
// sends for them: Alt with a letter, a digit, '/', Enter, ESC, Backspace
// and a letter past ASCII.
constexpr std::string_view kChords[] = {"\x1bx", "\x1bQ", "\x1b" "3", "\x1b" "1", "\x1b/",
                                        "\x1b\r", "\x1b\x1b", "\x1b\x7f", "\x1b\xc3\xa9", "\x1c"};

// The screens whose waits show the key help on F1.
bool HasKeyHelp(ScreenId s) {
  switch (s) {
    case ScreenId::kTitle:
    case ScreenId::kDisclaimer:
    case ScreenId::kGuide:
    case ScreenId::kNonEnglishIntro:
    case ScreenId::kFileNotFound:
    case ScreenId::kKeyHelp:
    case ScreenId::kUnknown:
      return false;
    default:
      return true;
  }
}

// Keys no screen acts on, and two characters whose codes are those of the
// cursor keys.
constexpr std::array<KeyStroke, 28> kOtherKeys = {
    keys::Char('a'),
    keys::Char('z'),
    keys::Char('Q'),
    keys::Char('0'),
    keys::Char('9'),
    keys::Char(' '),
    keys::Char('\t'),
    keys::Char('\b'),
    keys::Char('\n'),
    keys::Char('\x7F'),
    keys::Char('\x03'),
    KeyStroke{0xBA, 0},
    KeyStroke{0xC2, 0},
    KeyStroke{0xFF, 0},
    keys::kLeft,
    keys::kRight,
    keys::kHome,
    keys::kEnd,
    keys::kPgUp,
    keys::kPgDn,
    keys::F(1),
    keys::F(10),
    keys::kCtrl2,
    KeyStroke{0, 0},
    KeyStroke{0, scan::kInsert},
    KeyStroke{0, scan::kDelete},
    KeyStroke{0, scan::kBackTab},
    KeyStroke{0, 0x85},
};

class Soak;

// The topic screens as the program calls them, each call checked.
class CheckedTopics final : public TopicScreens {
 public:
  CheckedTopics(Soak& soak, TopicScreens& inner) : soak_(soak), inner_(inner) {}
  Ended Show(Topic topic, int incident, bool load, TopicShelf& shelf, FindOver* find) override;
  Ended ShowAt(Topic topic, int incident, bool load, TopicShelf& shelf, const TopicPlace& at,
               FindOver* find) override;

 private:
  // Before the first topic's call: the line blocks hold the marker, until
  // a reader fills them.
  void MarkLineBlocks(TopicShelf& shelf);

  Soak& soak_;
  TopicScreens& inner_;
  bool marked_ = false;
};

class Soak {
 public:
  Soak(const FileSet& files, const SoakOptions& options)
      : options_(options), rng_(options.seed) {
    FileSet data = files;
    if (options.damaged) report_.damage = Damage(data, rng_, options.loseAFile);
    for (const auto& [name, bytes] : data) {
      markerInData_ = markerInData_ || bytes.find(kUnfilled) != std::string::npos;
      files_.Put(name, bytes);
    }
    freshMenus_ = FreshMainMenus(DamagedDataNote(files_));
    p_.SetClock(ClockTime{static_cast<int>(1990 + rng_.Below(45)), static_cast<int>(1 + rng_.Below(12)),
                          static_cast<int>(1 + rng_.Below(28)), static_cast<int>(rng_.Below(24)),
                          static_cast<int>(rng_.Below(60)), static_cast<int>(rng_.Below(60)), 0});
    p_.onWait = [this](std::uint32_t ms) { OnWait(ms); };
    keysLeft_ = options.keys;
  }

  SoakReport Run() {
    p_.Then([this] { Generate(); });
    while (keysLeft_ > 0) RunProgramOnce();
    report_.clockMs = p_.ElapsedMs();
    return report_;
  }

  // Called by CheckedTopics around every topic call.
  struct Before {
    std::vector<WindowOutline> windows;
    ScreenCells cells;
    std::size_t live;
  };
  Before BeforeTopic() const { return {ui_->windows.Outlines(), p_.Cells(), heap_->live()}; }
  void AfterTopic(int topic, bool mayAllocate, const Before& before) {
    ++report_.topicChecks;
    const std::string which = "topic " + std::to_string(topic);
    if (ui_->windows.Outlines() != before.windows) {
      Fail(which + " did not leave the window stack as it found it");
    } else if (!SameBelowStatusLine(p_.Cells(), before.cells)) {
      Fail(which + " did not leave the screen as it found it");
    }
    const std::size_t live = heap_->live();
    if (live < before.live || (!mayAllocate && live != before.live) || live > before.live + kAbstractBlocksMax) {
      Fail(which + " changed the line blocks in use from " + std::to_string(before.live) + " to " +
           std::to_string(live));
    }
    expectedLive_ = live;
  }

 private:
  void RunProgramOnce() {
    // As the program's entry point sets it up: the console with the clock
    // running on row 0, the data files, the line heap, the topic screens.
    Ui ui(p_);
    StatusLine status(ui);
    BlockHeap heap;
    ui_ = &ui;
    heap_ = &heap;
    topics_ = options_.topics ? options_.topics(ui, files_, heap) : std::make_unique<ProgramTopics>(ui, files_, heap);
    CheckedTopics checked(*this, *topics_);
    expectedLive_ = kLineBlocks;
    int code = 0;
    bool ended = false;
    try {
      code = RunProgram(ui, heap, checked, &files_);
      ended = true;
    } catch (const Stuck& s) {
      Fail(s.what);
    } catch (const ScriptExhausted&) {
      Fail("the program did not end after " + std::to_string(kWindDownKeys) + " presses of ESC");
    }
    if (!ended) {
      // Left where it could not be led out: the run is over.
      topics_.reset();
      ui_ = nullptr;
      heap_ = nullptr;
      return;
    }
    ++report_.programRuns;
    if (code != 0) Fail("the program ended with exit code " + std::to_string(code));
    if (heap.live() != 0) Fail(std::to_string(heap.live()) + " line blocks were not freed at the end");
    if (ui.windows.windowDepth() != 0) Fail("windows were left open at the end");
    for (const Cell& c : p_.Cells()) {
      if (c != Cell{' ', kAttrNormal}) {
        Fail("the screen was not cleared at the end");
        break;
      }
    }
    topics_.reset();
    ui_ = nullptr;
    heap_ = nullptr;
  }

  void OnWait(std::uint32_t ms) {
    if (ms > 0) {
      msSincePoll_ += ms;
      if (msSincePoll_ > kMsWithoutPoll) throw Stuck{"the program waited an hour without looking for a key"};
      if (ui_ != nullptr && Recognize(ui_->windows.Outlines(), p_) == ScreenId::kFileNotFound) {
        if (!noticeShowing_) ++report_.notices;
        noticeShowing_ = true;
      }
      return;
    }
    msSincePoll_ = 0;
    noticeShowing_ = false;
    if (++pollsSinceKey_ > kPollsWithoutKey) throw Stuck{"the program polls for keys and takes none"};
    if (ui_ == nullptr || failed_) return;
    if (!markerInData_ && std::ranges::any_of(p_.Cells(), [](const Cell& c) { return c.ch == kUnfilled; })) {
      Fail("the screen shows a line that was never filled");
      return;
    }
    const std::vector<WindowOutline> windows = ui_->windows.Outlines();
    CheckKeyHelp(windows);
    if (!windows.empty() && windows.back().title == "Find") CheckFind(windows);
    if (windows.empty() || windows.back() != mainMenuStack_.back()) return;
    CheckMainMenu(windows);
  }

  // After the key help has shown and gone, the screen is as it was when
  // F1 was pressed.
  void CheckKeyHelp(const std::vector<WindowOutline>& windows) {
    if (!beforeHelp_) return;
    const bool showing = !windows.empty() && windows.back().title == "Keys";
    if (showing) {
      helpShown_ = true;
      return;
    }
    if (helpShown_ && !SameBelowStatusLine(p_.Cells(), *beforeHelp_)) {
      Fail("the key help did not leave the screen as it found it");
    } else if (helpShown_ && windows != windowsBeforeHelp_) {
      Fail("the key help did not leave the window stack as it found it");
    }
    beforeHelp_.reset();
    helpShown_ = false;
  }

  // Find waits over the background and the title bar: opened from a menu,
  // over nothing else (the menu is gone while it shows); over a topic or
  // the "Incident" submenu, over that screen's windows, never over another
  // Find.
  void CheckFind(const std::vector<WindowOutline>& windows) {
    ++report_.findChecks;
    if (windows.size() < 3 || windows[0] != mainMenuStack_[0] || windows[1] != mainMenuStack_[1]) {
      Fail("Find waits over " + std::to_string(windows.size() - 1) +
           " windows, not the background and the title bar first");
      return;
    }
    for (std::size_t i = 2; i + 1 < windows.size(); ++i) {
      if (windows[i].title == "Find") Fail("Find waits over another Find");
    }
  }

  void CheckMainMenu(const std::vector<WindowOutline>& windows) {
    ++report_.mainMenuChecks;
    if (windows != mainMenuStack_) {
      Fail("the main menu waits over " + std::to_string(windows.size()) +
           " windows, not the background, the title bar and its own four");
      return;
    }
    const std::vector<int> highlighted = HighlightedMenuLines(p_);
    if (highlighted.size() != 1) {
      Fail("the main menu highlights " + std::to_string(highlighted.size()) + " of its lines, not one");
      return;
    }
    const int line = highlighted.front();
    if (!SameBelowStatusLine(p_.Cells(), freshMenus_[static_cast<std::size_t>(line)])) {
      Fail("the main menu at line " + std::to_string(line) + " does not look as a fresh one does");
      return;
    }
    if (heap_->live() != expectedLive_) {
      Fail("the main menu waits with " + std::to_string(heap_->live()) + " line blocks in use, not " +
           std::to_string(expectedLive_));
    }
  }

  void Generate() {
    pollsSinceKey_ = 0;
    if (keysLeft_ == 0) {
      if (windDown_++ >= kWindDownKeys) return;  // the script runs dry: the program did not end
      p_.Key(keys::kEsc);
    } else {
      const ScreenId screen = ui_ != nullptr ? Recognize(ui_->windows.Outlines(), p_) : ScreenId::kUnknown;
      if (screen != lastScreen_) {
        // Each visit of a screen is short or long: the longer ones scroll
        // to the ends of the lists.
        constexpr std::uint32_t kPatience[] = {1, 3, 6, 10};
        patience_ = kPatience[rng_.Below(4)];
        lastScreen_ = screen;
      }
      if (!Press(WeightsOn(screen, patience_), screen)) {
        ++report_.pauses;
      } else {
        ++report_.keys;
        ++report_.keysOn[static_cast<std::size_t>(screen)];
        --keysLeft_;
      }
    }
    p_.Then([this] { Generate(); });
  }

  // Queues a key or a pause; false for a pause.
  bool Press(const Weights& w, ScreenId screen) {
    std::uint32_t pick = rng_.Below(w.up + w.down + w.enter + w.esc + w.other + w.pause + w.find + w.type + w.page +
                                    w.mouse + w.chord);
    auto take = [&](std::uint32_t weight) {
      if (pick < weight) return true;
      pick -= weight;
      return false;
    };
    if (take(w.up)) {
      p_.Key(keys::kUp);
    } else if (take(w.down)) {
      p_.Key(keys::kDown);
    } else if (take(w.enter)) {
      p_.Key(keys::kEnter);
    } else if (take(w.esc)) {
      p_.Key(keys::kEsc);
    } else if (take(w.other)) {
      const KeyStroke k = kOtherKeys[rng_.Below(kOtherKeys.size())];
      if (k == keys::F(1) && HasKeyHelp(screen)) {
        beforeHelp_ = p_.Cells();
        windowsBeforeHelp_ = ui_ != nullptr ? ui_->windows.Outlines() : std::vector<WindowOutline>{};
      }
      p_.Key(k);
    } else if (take(w.find)) {
      p_.Key(rng_.Chance(2) ? keys::Char('/') : keys::F(3));
    } else if (take(w.type)) {
      p_.Key(rng_.Chance(5) ? keys::kBackspace : keys::Char(kTyped[rng_.Below(kTyped.size())]));
    } else if (take(w.page)) {
      p_.Key(kPagingKeys[rng_.Below(kPagingKeys.size())]);
    } else if (take(w.chord)) {
      // Read as the terminal side reads them, all in one read: whatever
      // the decoder makes of them reaches the program.
      KeyDecoder decoder;
      std::vector<DecodedInput> read;
      for (char c : kChords[rng_.Below(std::size(kChords))]) decoder.Feed(static_cast<std::uint8_t>(c), 0, read);
      decoder.Expire(read);
      for (const DecodedInput& in : read) {
        if (in.kind == DecodedInput::Kind::kKey) p_.Key(in.key);
      }
    } else if (take(w.mouse)) {
      // Anywhere on the screen: a click, or the wheel either way.
      const auto row = static_cast<int>(rng_.Below(kRows));
      const auto col = static_cast<int>(rng_.Below(kCols));
      const std::uint32_t what = rng_.Below(4);
      if (what < 2) {
        p_.Click(row, col);
      } else {
        p_.Wheel(row, col, what == 2);
      }
    } else {
      // Mostly short, sometimes past the four seconds of a notice.
      p_.Idle(rng_.Chance(900) ? rng_.Below(1500) : rng_.Below(9000));
      return false;
    }
    return true;
  }

  void Fail(const std::string& what) {
    if (failed_) return;
    failed_ = true;
    const ScreenId screen = ui_ != nullptr ? Recognize(ui_->windows.Outlines(), p_) : ScreenId::kUnknown;
    report_.failure = "after key " + std::to_string(report_.keys) + " (" + std::string(Name(screen)) + "): " + what +
                      "\n" + p_.Rows(0, kRows - 1);
    keysLeft_ = 0;  // lead the program out
  }

  SoakOptions options_;
  Random rng_;
  std::array<ScreenCells, kMainMenuLines> freshMenus_{};
  const std::vector<WindowOutline> mainMenuStack_ = MainMenuStack();
  MemoryFiles files_;
  HeadlessPlatform p_;
  Ui* ui_ = nullptr;
  BlockHeap* heap_ = nullptr;
  std::unique_ptr<TopicScreens> topics_;
  SoakReport report_;
  std::uint64_t keysLeft_ = 0;
  std::uint64_t windDown_ = 0;
  std::uint64_t pollsSinceKey_ = 0;
  std::uint64_t msSincePoll_ = 0;
  std::size_t expectedLive_ = 0;
  bool noticeShowing_ = false;
  std::optional<ScreenCells> beforeHelp_;  // the screen when F1 was pressed
  std::vector<WindowOutline> windowsBeforeHelp_;
  bool helpShown_ = false;
  bool markerInData_ = false;
  bool failed_ = false;
  ScreenId lastScreen_ = ScreenId::kUnknown;
  std::uint32_t patience_ = 3;
};

Ended CheckedTopics::Show(Topic topic, int incident, bool load, TopicShelf& shelf, FindOver* find) {
  MarkLineBlocks(shelf);
  const Soak::Before before = soak_.BeforeTopic();
  const Ended ended = inner_.Show(topic, incident, load, shelf, find);
  // Named by their number in the topic menu. Only a topic whose reader
  // allocates does, when it loads.
  const TopicDescriptor& d = Describe(topic);
  soak_.AfterTopic(d.Number(), d.allocates && load, before);
  return ended;
}

Ended CheckedTopics::ShowAt(Topic topic, int incident, bool load, TopicShelf& shelf, const TopicPlace& at,
                            FindOver* find) {
  MarkLineBlocks(shelf);
  const Soak::Before before = soak_.BeforeTopic();
  const Ended ended = inner_.ShowAt(topic, incident, load, shelf, at, find);
  const TopicDescriptor& d = Describe(topic);
  soak_.AfterTopic(d.Number(), d.allocates && load, before);
  return ended;
}

void CheckedTopics::MarkLineBlocks(TopicShelf& shelf) {
  if (!std::exchange(marked_, true)) LineBlocks::Fill(shelf, kUnfilled);
}

}  // namespace

bool SoakReport::Reached(ScreenId s) const {
  if (s == ScreenId::kTitle) return programRuns > 0;
  if (s == ScreenId::kFileNotFound) return notices > 0;
  return keysOn[static_cast<std::size_t>(s)] > 0;
}

SoakReport RunSoak(const FileSet& dataSet, const SoakOptions& options) { return Soak(dataSet, options).Run(); }

std::optional<FileSet> ReadDataFolder(const std::string& folder, std::string& error) {
  FileSet files;
  for (std::string_view name : layout::kFileNames) {
    const std::filesystem::path path = std::filesystem::path(folder) / std::string(name);
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
      error = "cannot read " + path.string();
      return std::nullopt;
    }
    files.emplace(std::string(name),
                  std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  return files;
}

}  // namespace misadose::soak
