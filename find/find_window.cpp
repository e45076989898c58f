#include "find/find_window.h"

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <array>
#include <string_view>
#include <system_error>

#include "console/modal.h"
#include "console/scroll_view.h"
#include "console/windows.h"
#include "text/codepage437.h"
#include "text/fields.h"
#include "text/search.h"

namespace misadose {

namespace {

// The window covers everything below the title bar; its rows, from the
// top of its inside: the query, the count, a blank row, the matches, the
// marks and the keys.
constexpr Rect kWindow{4, 0, kRows - 1, kCols - 1};
constexpr int kQueryRow = 0;
constexpr int kCountRow = 1;
constexpr int kWarningRow = 2;
constexpr int kFirstListRow = 3;
constexpr int kRowsPerResult = 2;
// With seven matches of two rows from row 3, the marks stand in row 17 and the keys in row 18. The
// assertion below ties that to the window's height, so a change to kVisible or to kRowsPerResult
// must still end just above the bottom border.
constexpr int kMarksRow = kFirstListRow + FindWindow::kVisible * kRowsPerResult;
constexpr int kKeysRow = kMarksRow + 1;
static_assert(kWindow.top + 1 + kKeysRow == kWindow.bottom - 1);
constexpr int kWidth = kWindow.Width() - 2;
// The list on the screen, which the wheel scrolls and a click chooses in.
constexpr Rect kListArea{kWindow.top + 1 + kFirstListRow, kWindow.left + 1, kWindow.top + kMarksRow,
                         kWindow.right - 1};

// A match's rows: what matched from column 1, where it leads from column 3.
constexpr int kHeadCol = 1;
constexpr int kDetailCol = 3;
// Leaves one column free on either side of the highlight bar, which starts at kHeadCol.
constexpr int kBarWidth = kWidth - 2;
constexpr int kUpMarkCol = 36;
constexpr int kDownMarkCol = 40;

constexpr std::string_view kPrompt = "Find: ";
constexpr std::string_view kHint = "Type a drug, a class, a kind of incident, or words of the texts.";
constexpr std::string_view kRecentHint = "Incidents opened, latest first. Type to find a drug or any word.";
constexpr std::string_view kNoMatch = "No match";
constexpr std::string_view kKeys = "Up Down PgUp PgDn Home End move   Enter opens   ESC returns   F1 keys";
static_assert(kHint.size() <= kWidth && kRecentHint.size() <= kWidth && kKeys.size() <= kWidth);
constexpr auto kDash = " ─ "_cp;
constexpr char kCursorMark = '_';

constexpr std::array<std::string_view, 15> kHelp = {
    "Letters etc.  the words to find, in any order",
    "Backspace     takes back the last character",
    "Up, Down      move the highlight (so does the wheel)",
    "PgUp, PgDn    seven matches back or on",
    "Home, End     the first or the last match",
    "Enter         opens the match (or a click on it)",
    "ESC           back to where Find was opened",
    "",
    "Find reads    signs as blanks: melphalan/iv, i.v., vincristine,",
    "routes        IV intravenous; IT intrathecal spinal; PO oral by mouth",
    "              swallowed ingested; IM intramuscular; SC subcutaneous",
    "abbreviations MTX 6-MP VCR ara-C VP-16 DNR ... as their drugs",
    "topic words   management toxicity therapy cases refs foreign",
    "corrections   never of 3 letters or fewer, nor one drug into another;",
    "              a drug's name put in is said under the count",
};

// Builds the first row of a match. An agent or a kind gets its class added, because the same name
// can stand under several classes: "mitoxantrone ─ anthracyclines". A class shows its name alone.
std::string Heading(const FindIndex& index, int i) {
  const FindEntry& e = index.Entry(i);
  std::string head(index.Text(i));
  if (e.kind == FindEntry::Kind::kAgent || e.kind == FindEntry::Kind::kKind) {
    head += kDash.view();
    head += DrugClasses()[static_cast<std::size_t>(e.drugClass)].name;
  } else if (e.kind == FindEntry::Kind::kText) {
    // For a line of text the heading says where it stands, not what it says; the line itself goes
    // on the second row. References belong to no incident (incident is 0), so only the topic's
    // name is left.
    head.clear();
    if (e.incident > 0) {
      head = IncidentTitle(e.incident);
      head += kDash.view();
    }
    head += TopicName(e.topic);
  }
  return head;
}

}  // namespace

FindWindow::FindWindow(Ui& ui, const DataFiles* files) : ui_(ui), files_(files) { StartBuild(); }

void FindWindow::StartBuild() {
#if !defined(__EMSCRIPTEN__)
  // The browser edition has no threads: it builds at the first Run.
  if (files_ == nullptr) return;
  std::shared_ptr<const DataFiles> own = files_->Another();
  if (!own || SetBytes(*own) <= kBuiltAtFirstKey) return;
  try {
    building_ = std::async(std::launch::async, [own] {
      auto index = std::make_unique<FindIndex>(*own);
#if defined(__GLIBC__)
      // What the readers took goes back to the system here, not on the
      // first key.
      ::malloc_trim(0);
#endif
      return index;
    });
  } catch (const std::system_error&) {
    // No thread to be had: built at the first Run.
  }
#endif
}

FindWindow::~FindWindow() {
  // A build still running ends before what it reads goes.
  if (building_.valid()) building_.wait();
}

const FindIndex& FindWindow::Index() {
  if (!index_) {
    if (building_.valid()) {
      index_ = building_.get();
    } else {
      index_ = files_ != nullptr ? std::make_unique<FindIndex>(*files_) : std::make_unique<FindIndex>();
#if defined(__GLIBC__)
      // What the readers took while the index was built goes back to the
      // system, not kept by the allocator for a run that may never need it.
      ::malloc_trim(0);
#endif
    }
    search_ = std::make_unique<FindSearch>(*index_);
    Requery();
  }
  return *index_;
}

void FindWindow::Clear() {
  query_.clear();
  if (search_) Requery();
}

void FindWindow::SetReplaced() {
  search_.reset();
  index_.reset();
  // A build under way reads what may be the old set: it ends (an index of
  // the old set, dropped), and one of the set there now starts.
  if (building_.valid()) building_.wait();
  building_ = {};
  StartBuild();
}

// Without search_ the answer is true, which lets the window be counted and drawn before the index
// exists.
bool FindWindow::ListsRecent() const { return !search_ || search_->Query().Empty(); }

int FindWindow::Count() const {
  if (ListsRecent()) return static_cast<int>(recent_.size());
  return static_cast<int>(search_->Results().size());
}

// Needs search_, so Index must have run first; Type and Erase rely on their caller for that.
void FindWindow::Requery() {
  search_->Set(query_);
  // Comes after Set, because Count reads the new results. A list kept from the query before could
  // leave the highlight past the end.
  pick_ = PickList(Count(), 0, PickList::Ends::kStop, kVisible);
  top_ = 0;
}

void FindWindow::Type(char c) {
  if (static_cast<int>(query_.size()) >= kMaxQuery) return;
  query_.push_back(c);
  Requery();
}

// Adds a whole text and searches once at the end, not once per character. What does not fit in
// kMaxQuery is dropped.
void FindWindow::TypeText(std::string_view cp437) {
  if (cp437.empty()) return;
  Index();
  for (char c : cp437) {
    // Where char is signed, a code page 437 letter such as 0x81 (ü) would be negative and fail the
    // test for control characters.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F && static_cast<int>(query_.size()) < kMaxQuery) query_.push_back(c);
  }
  Requery();
}

// Keeps one entry per incident, latest first: with 5, 12, 3 listed, opening 12 gives 12, 5, 3. The
// argument must not refer into recent_, since the erasing moves its elements. DrawRecent uses the
// entry's drugClass and offer as subscripts, so both must be valid.
void FindWindow::Opened(const FindEntry& name) {
  std::erase_if(recent_, [&](const FindEntry& e) { return e.incident == name.incident; });
  recent_.insert(recent_.begin(), name);
  // Only when the incidents are on show does pick_ count them; under a typed query it counts
  // matches and stays as it is.
  if (search_ && search_->Query().Empty()) Requery();
}

void FindWindow::Erase() {
  if (query_.empty()) return;
  query_.pop_back();
  Requery();
}

void FindWindow::DrawQuery() {
  ui_.screen.SetWindowCursor(kQueryRow, 0);
  ui_.screen.ClearEol();
  ui_.screen.PutString(kPrompt, kQueryRow, kHeadCol, kAttrNormal);
  const int at = kHeadCol + static_cast<int>(kPrompt.size());
  ui_.screen.PutString(query_, kQueryRow, at, kAttrBright);
  ui_.screen.PutString(std::string_view(&kCursorMark, 1), kQueryRow, at + static_cast<int>(query_.size()), kAttrBright);

  ui_.screen.SetWindowCursor(kCountRow, 0);
  ui_.screen.ClearEol();
  ui_.screen.SetWindowCursor(kWarningRow, 0);
  ui_.screen.ClearEol();
  if (!ListsRecent() && !search_->Warning().empty()) {
    // What the reader must not miss, in the highlight's colours.
    const std::string said = " " + search_->Warning() + " ";
    ui_.screen.PutString(std::string_view(said).substr(0, static_cast<std::size_t>(kBarWidth)), kWarningRow, kHeadCol,
                         kAttrSelected);
  }
  if (ListsRecent()) {
    ui_.screen.PutString(recent_.empty() ? kHint : kRecentHint, kCountRow, kHeadCol, kAttrNormal);
    return;
  }
  const std::size_t n = search_->Results().size();
  if (const std::string_view line = search_->Said(); !line.empty()) {
    // A line longer than the row from the count's column starts at the
    // window's edge, so that it shows whole.
    const int col = static_cast<int>(line.size()) <= kWidth - kHeadCol ? kHeadCol : 0;
    ui_.screen.PutString(line.substr(0, static_cast<std::size_t>(kWidth - col)), kCountRow, col, kAttrBright);
  } else if (!search_->Typed()) {
    // Near words in place of those nothing holds.
    std::string said = "No match for \"" + query_ + "\"; showing \"" + search_->Replacement() + "\"";
    if (said.size() > static_cast<std::size_t>(kBarWidth)) said = "No match; showing \"" + search_->Replacement() + "\"";
    ui_.screen.PutString(std::string_view(said).substr(0, static_cast<std::size_t>(kBarWidth)), kCountRow, kHeadCol,
                         kAttrBright);
  } else if (n == 0) {
    ui_.screen.PutString(kNoMatch, kCountRow, kHeadCol, kAttrBright);
  } else {
    ui_.screen.PutString(std::to_string(n) + (n == 1 ? " match" : " matches"), kCountRow, kHeadCol, kAttrNormal);
  }
}

void FindWindow::DrawResult(int result, int row, bool selected) {
  const FindIndex& index = *index_;
  const int i = search_->Results()[static_cast<std::size_t>(result)];
  const FindEntry& e = index.Entry(i);
  const std::uint8_t base = selected ? kAttrSelected : kAttrNormal;
  const std::string blank(static_cast<std::size_t>(kBarWidth), ' ');

  // The text where the words were found: the name on the first row, a
  // line on the second; it starts where the first word found is in view.
  // A whole topic shows as a name does: its name, then its incident.
  const bool nameMatched = e.IsName() || e.kind == FindEntry::Kind::kTopic;
  const std::string head = Heading(index, i);
  const std::string_view text = index.Text(i);
  const std::string_view folded = index.Folded(i);
  const int matchRow = nameMatched ? row : row + 1;
  const int matchCol = nameMatched ? kHeadCol : kDetailCol;
  const int width = kBarWidth - (matchCol - kHeadCol);
  // What each word is looked for as: itself, and the words it stands for
  // (at word starts).
  // (at word starts; a short one as a whole word).
  struct Sought {
    std::string_view text;
    bool starts, whole;
  };
  std::vector<Sought> sought;
  for (const search::QueryWord& w : search_->Query().Terms()) {
    if (w.literal) sought.push_back({w.text, w.text.size() <= search::kShortWord, false});
    for (const std::string& other : w.also) sought.push_back({other, true, other.size() <= 3});
  }
  const auto stands = [&](std::string_view w, std::size_t at, bool starts, bool whole) {
    if (starts && !search::StartsWord(folded, at)) return false;
    return !whole || at + w.size() == folded.size() || !search::IsWordByte(folded[at + w.size()]);
  };
  std::size_t start = 0;
  for (const auto& [w, starts, whole] : sought) {
    std::size_t at = folded.find(w);
    while (at != std::string_view::npos && !stands(w, at, starts, whole)) at = folded.find(w, at + 1);
    if (at != std::string_view::npos && at + w.size() > static_cast<std::size_t>(width)) {
      start = std::max(start, at + w.size() - static_cast<std::size_t>(width) + 8);
    }
  }
  start = std::min(start, text.size());
  const std::string_view shown = text.substr(start);

  ui_.screen.PutString(blank, row, kHeadCol, base);
  ui_.screen.PutString(blank, row + 1, kHeadCol, base);
  if (nameMatched) {
    ui_.screen.PutString(std::string_view(head).substr(0, static_cast<std::size_t>(kBarWidth)), row, kHeadCol, base);
    ui_.screen.PutString(IncidentTitle(e.incident), row + 1, kDetailCol, base);
  } else {
    ui_.screen.PutString(std::string_view(head).substr(0, static_cast<std::size_t>(kBarWidth)), row, kHeadCol, base);
    ui_.screen.PutString(shown.substr(0, static_cast<std::size_t>(width)), row + 1, kDetailCol, base);
  }
  if (selected) return;
  // Each word where it was found, bright.
  for (const auto& [w, starts, whole] : sought) {
    if (w.empty()) continue;
    for (std::size_t at = folded.find(w, start); at != std::string_view::npos; at = folded.find(w, at + w.size())) {
      if (!stands(w, at, starts, whole)) continue;  // short words match at word starts
      const std::size_t col = at - start;
      if (col >= static_cast<std::size_t>(width)) break;
      const std::size_t len = std::min(w.size(), static_cast<std::size_t>(width) - col);
      ui_.screen.PutString(text.substr(at, len), matchRow, matchCol + static_cast<int>(col), kAttrBright);
    }
  }
}

void FindWindow::DrawRecent(int k, int row, bool selected) {
  const FindEntry& e = recent_[static_cast<std::size_t>(k)];
  const std::uint8_t base = selected ? kAttrSelected : kAttrNormal;
  const std::string blank(static_cast<std::size_t>(kBarWidth), ' ');
  ui_.screen.PutString(blank, row, kHeadCol, base);
  ui_.screen.PutString(blank, row + 1, kHeadCol, base);
  ui_.screen.PutString(IncidentTitle(e.incident), row, kHeadCol, base);
  const DrugClass& c = DrugClasses()[static_cast<std::size_t>(e.drugClass)];
  std::string where(c.name);
  where += kDash.view();
  where += KindName(c.offers[static_cast<std::size_t>(e.offer)].kind);
  ui_.screen.PutString(std::string_view(where).substr(0, static_cast<std::size_t>(kBarWidth - 2)), row + 1, kDetailCol,
                       base);
}

void FindWindow::DrawList() {
  const int n = Count();
  const bool recent = ListsRecent();
  const std::string blank(static_cast<std::size_t>(kWidth), ' ');
  for (int k = 0; k < kVisible; ++k) {
    const int row = kFirstListRow + k * kRowsPerResult;
    const int result = top_ + k;
    if (result < n && recent) {
      DrawRecent(result, row, result == pick_.Selected());
    } else if (result < n) {
      DrawResult(result, row, result == pick_.Selected());
    } else {
      // Wipes what a longer list left in these rows.
      ui_.screen.PutString(blank, row, 0, kAttrNormal);
      ui_.screen.PutString(blank, row + 1, 0, kAttrNormal);
    }
  }
  DrawScrollMarks(ui_.screen, kMarksRow, kUpMarkCol, kDownMarkCol, top_ > 0, top_ + kVisible < n);
}

// Sets the first entry shown, then corrects it so that the highlight is in view. With 20 entries
// and 7 visible, top_ is at most 13; moving from entry 6 to 7 with top_ at 0 makes it 1. The inner
// max keeps the upper bound from going below zero on a short list, as std::clamp requires.
void FindWindow::Show(int first) {
  const int n = pick_.Count();
  top_ = std::clamp(first, 0, std::max(n - kVisible, 0));
  const int selected = pick_.Selected();
  if (selected < top_) top_ = selected;
  if (selected >= top_ + kVisible) top_ = selected - kVisible + 1;
}

std::optional<FindEntry> FindWindow::Run() {
  // Opened empty for the first time, the window shows before the index is
  // built (the empty query lists the incidents opened, which need no
  // index): the build then runs while the user starts to type.
  const bool showFirst = !index_ && query_.empty();
  if (showFirst) {
    // Does by hand what Requery cannot do yet without search_.
    pick_ = PickList(static_cast<int>(recent_.size()), 0, PickList::Ends::kStop, kVisible);
    top_ = 0;
  } else {
    // When the index is already there this changes nothing, so the window reopens with its earlier
    // query, highlight and position.
    Index();
  }
  ScopedWindow window(ui_.windows, kWindow, true, "Find");
  DrawQuery();
  DrawList();
  ui_.screen.PutString(kKeys, kKeysRow, (kWidth - static_cast<int>(kKeys.size())) / 2, kAttrNormal);
  if (showFirst) {
    ui_.display.Present();  // shows the screen
    // The query is still empty, so the Requery inside yields the same list of incidents and the
    // screen needs no redrawing.
    Index();
  }

  std::optional<FindEntry> chosen;
  // Copies the highlighted entry into chosen and ends the loop. On an empty list it stays, so
  // Enter does nothing there.
  const auto choose = [&] {
    if (pick_.Count() == 0) return Step::kStay;
    if (ListsRecent()) {
      chosen = recent_[static_cast<std::size_t>(pick_.Selected())];
    } else {
      chosen = index_->Entry(search_->Results()[static_cast<std::size_t>(pick_.Selected())]);
    }
    return Step::kDone;
  };
  RunModal(
      ui_,
      [&](const Input& in) {
        if (const std::optional<int> row = ClickedRow(in, kListArea)) {
          // Both rows of an entry count as a hit: row 5 with top_ at 3 gives 3 + 5 / 2 = 5. A
          // click below the last entry selects nothing.
          if (!pick_.Select(top_ + *row / kRowsPerResult)) return Step::kStay;
          return choose();
        }
        const KeyStroke key = KeyOf(in, kListArea);
        if (key.ch >= 0x20 && key.ch != 0x7F) {
          Type(static_cast<char>(key.ch));
        } else if (key.Code() == keys::kBackspace.Code()) {
          Erase();
        } else if (key.Code() == KeyEnter) {
          return choose();
        } else if (key.Code() == KeyEsc) {
          return Step::kDone;
        } else if (key.ch == 0 && pick_.Move(key)) {
          // The list moves by whole pages on PgUp and PgDn, as far as the
          // highlight went; otherwise just enough to keep it in view.
          const int code = key.Code();
          Show(code == KeyPgDn ? top_ + kVisible : code == KeyPgUp ? top_ - kVisible : top_);
          DrawList();
          return Step::kStay;
        } else {
          return Step::kStay;
        }
        // Reached only after typing or Backspace, the two cases that change the query; the others
        // have returned by now.
        DrawQuery();
        DrawList();
        return Step::kStay;
      },
      kHelp, Clock::kShown, Paste::kTaken);
  return chosen;
}

}  // namespace misadose
