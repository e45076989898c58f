// Find, the paging keys, the mouse and the key help, as a user meets them:
// typed, pressed and clicked in a terminal, the clicks and the wheel sent
// by the emulator in the form the program asked the terminal for.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"
#include "tools/file_writer.h"

namespace misadose::testing {
namespace {

// The Find window: the query on row 5, the count on row 6, the matches
// from row 8, two rows each (what matched from column 2, where it leads
// from column 4).
constexpr int kQueryRow = 5, kCountRow = 6, kFirstMatchRow = 8;
constexpr int kHeadCol = 2, kDetailCol = 4;

// The sequences that switch the terminal's mouse reports on and off, as
// curses sends them for xterm-256color: SGR reports (1006) of presses and
// releases (1000).
constexpr std::string_view kMouseOn = "\x1b[?1006;1000h";
constexpr std::string_view kMouseOff = "\x1b[?1006;1000l";

std::string BelowStatusLine(const PtyTerminal& t) { return t.ScreenText().substr(t.ScreenText().find('\n')); }

bool HighlightOn(const PtyTerminal& t, int row, int col, int width) {
  return Attrs(t, row, col, width) == std::string(static_cast<std::size_t>(width), 'R');
}

class Find : public ::testing::Test {
 protected:
  void Start(const std::string& dataDir = SampleDataDir(), std::vector<std::string> args = {}) {
    PtyOptions o;
    o.env["MISADOSE_DATA"] = dataDir;
    o.workDir = dir.str();
    o.args = std::move(args);
    t = std::make_unique<PtyTerminal>(o);
    ASSERT_TRUE(PassFrontMatter(*t)) << t->Dump();
    ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return HighlightOn(s, 7, 3, 12); }, "the main menu"));
  }

  // Opens Find and types `query`; waits for the count of matches.
  ::testing::AssertionResult Type(std::string_view query, std::string_view count) {
    t->Send("/");
    if (auto r = ShowsAt(*t, kQueryRow, kHeadCol, "Find: _"); !r) return r;
    t->Send(query);
    return ShowsAt(*t, kCountRow, kHeadCol, count);
  }

  void Quit() {
    t->Send(Key::Esc);
    auto end = t->WaitExit(milliseconds(5000));
    ASSERT_TRUE(end) << t->Dump();
    EXPECT_EQ(*end, Exited(0)) << Describe(*end);
  }

  ScratchDir dir;
  std::unique_ptr<PtyTerminal> t;
};

// A drug that only an agents window names: Find gives its class and the
// incidents it leads to; Enter opens the topic menu of the one chosen.
TEST_F(Find, ADrugNamedOnlyInAnAgentsWindowLeadsToItsIncident) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(t->ScreenText().find("mitoxantrone"), std::string::npos) << "not on the main menu";
  ASSERT_TRUE(Type("Mitoxan", "1 match"));
  EXPECT_TRUE(ShowsAt(*t, kFirstMatchRow, kHeadCol, "mitoxantrone ─ anthracyclines"));
  EXPECT_TRUE(ShowsAt(*t, kFirstMatchRow + 1, kDetailCol, "anthracycline IV overdose"));
  EXPECT_TRUE(HighlightOn(*t, kFirstMatchRow, kHeadCol, 30)) << t->Dump();
  t->Send(Key::Enter);
  ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "anthracycline IV overdose"); },
                    "the topic menu of the incident"));
  // As a choice from the main menu: ESC there goes to the main menu, on the
  // class of the incident.
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return HighlightOn(s, 12, 3, 14) && ShowsMainScreen(s); },
                    "the main menu on \"anthracyclines\""));
  Quit();
}

// A word that stands in one line of one management text: Enter opens that
// text with the line in view and highlighted; ESC goes back through the
// topic to Find as it was, and on to the main menu as it was.
TEST_F(Find, AWordOfOneManagementLineOpensTheTextAtTheLine) {
  data::DataSet set = SampleData();
  // The first text long enough that its line 14 lies beyond the first view
  // of twelve lines.
  int incident = 0, measure = 0;
  for (int k = 0; k < 19 && incident == 0; ++k) {
    const auto& measures = set.incidents[static_cast<std::size_t>(k)].measures;
    for (std::size_t m = 0; m < measures.size() && incident == 0; ++m) {
      if (measures[m].text.size() > 14) {
        incident = k + 1;
        measure = static_cast<int>(m);
      }
    }
  }
  ASSERT_NE(incident, 0);
  auto& text = set.incidents[static_cast<std::size_t>(incident - 1)].measures[static_cast<std::size_t>(measure)].text;
  const std::string line = "  Demonstration line with the word Zyxolith, found by Find.";
  text[13] = line;
  ScratchDir data;
  for (const data::FileImage& f : data::BuildFiles(set)) data.Write(f.name, f.bytes);
  const std::string title = "methotrexate intrathecal overdose";
  ASSERT_EQ(incident, 1) << "the sample's first long text; the title below is incident 1's";

  ASSERT_NO_FATAL_FAILURE(Start(data.str()));
  const std::string mainMenu = BelowStatusLine(*t);
  ASSERT_TRUE(Type("zyxol", "1 match"));
  EXPECT_TRUE(ShowsAt(*t, kFirstMatchRow, kHeadCol, title + " ─ Suggested management"));
  EXPECT_TRUE(ShowsAt(*t, kFirstMatchRow + 1, kDetailCol, Trimmed(line)));
  const std::string find = BelowStatusLine(*t);
  t->Send(Key::Enter);

  // The text's view: rows 10 to 21 from column 2; the line as far up as
  // the end of the text lets it stand.
  const int length = static_cast<int>(text.size());
  const int top = std::min(13, length - 12);
  const int row = 10 + 13 - top;
  ASSERT_TRUE(ShowsAt(*t, row, 2, Cells(line, 76)));
  EXPECT_TRUE(ShowsTitleTopRight(*t, title)) << t->Dump();
  EXPECT_TRUE(HighlightOn(*t, row, 2, 76)) << t->Dump();
  EXPECT_TRUE(ShowsAt(*t, 10, 2, Cells(text[static_cast<std::size_t>(top)], 76)));
  EXPECT_EQ(Attrs(*t, row - 1, 2, 76), std::string(76, '.')) << "only the line found is highlighted";

  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return s.Row(5).find("Suggested Management") != std::string::npos; },
                    "the management menu"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, [&](const PtyTerminal& s) { return BelowStatusLine(s) == find; }, "Find as it was left"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, [&](const PtyTerminal& s) { return BelowStatusLine(s) == mainMenu; }, "the main menu as it was"));
  Quit();
}

// A query that matches nothing says so; Backspace takes characters back
// and the matches return; ESC gives back the screen Find was opened over.
TEST_F(Find, NoMatchIsSaidAndEscRestoresTheScreen) {
  ASSERT_NO_FATAL_FAILURE(Start());
  t->Send(Key::Down);
  t->Send(Key::Down);
  ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return HighlightOn(s, 9, 3, 17); }, "nitrogen mustards"));
  ASSERT_TRUE(ChooseIncident(*t, "nitrogen mustards", "IV overdose"));
  // The whole topic menu, its title box too, before it is taken as the
  // picture ESC must give back.
  ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "nitrogen mustard IV overdose"); },
                    "the topic menu with its title"));
  t->WaitQuiet(milliseconds(60), milliseconds(3000));
  const std::string topicMenu = BelowStatusLine(*t);
  t->Send(Key::F3);
  ASSERT_TRUE(ShowsAt(*t, kQueryRow, kHeadCol, "Find: _"));
  t->Send("melphalanxqz");  // no word of the index is that near
  ASSERT_TRUE(ShowsAt(*t, kCountRow, kHeadCol, "No match"));
  EXPECT_EQ(t->Text(kFirstMatchRow, 0, 80), "║" + std::string(78, ' ') + "║");
  t->Send("\x7f\x7f\x7f");
  ASSERT_TRUE(ShowsAt(*t, kCountRow, kHeadCol, "1 match"));
  EXPECT_TRUE(ShowsAt(*t, kFirstMatchRow, kHeadCol, "melphalan ─ nitrogen mustards"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, [&](const PtyTerminal& s) { return BelowStatusLine(s) == topicMenu; },
                    "the topic menu as it was"));
  t->Send(Key::Esc);
  Quit();
}

// PgDn and End (and PgUp and Home) in every menu and at a list's end.
TEST(Paging, MenusAndListsMoveByAPageAndToTheirEnds) {
  ScratchDir dir;
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = dir.str();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  const auto on = [&](int row, int col, int width, std::string_view what) {
    return Shows(t, [=](const PtyTerminal& s) { return HighlightOn(s, row, col, width); }, what);
  };
  // The main menu shows its eleven lines at once: a page takes it to an
  // end, where it stops.
  t.Send(Key::PageDown);
  ASSERT_TRUE(on(17, 3, 11, "podophyllin after PgDn"));
  t.Send(Key::PageDown);
  t.Send(Key::Up);
  ASSERT_TRUE(on(16, 3, 11, "allopurinol: PgDn at the end stayed"));
  t.Send(Key::Home);
  ASSERT_TRUE(on(7, 3, 12, "methotrexate after Home"));
  t.Send(Key::End);
  ASSERT_TRUE(on(17, 3, 11, "podophyllin after End"));
  t.Send(Key::PageUp);
  ASSERT_TRUE(on(7, 3, 12, "methotrexate after PgUp"));

  // The kinds of cyclosporin, and its topic menu.
  ASSERT_TRUE(Choose(t, "cyclosporin", 3, 7, 17));
  ASSERT_TRUE(ShowsAt(t, 15, 27, "oral poisoning"));
  t.Send(Key::End);
  ASSERT_TRUE(on(19, 27, 12, "IM poisoning after End"));
  t.Send(Key::PageUp);
  ASSERT_TRUE(on(15, 27, 14, "oral poisoning after PgUp"));
  t.Send(Key::PageDown);
  ASSERT_TRUE(on(19, 27, 12, "IM poisoning after PgDn"));
  t.Send(Key::Enter);
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "cyclosporin:  all incidents"); },
                    "the topic menu"));
  t.Send(Key::End);
  ASSERT_TRUE(on(16, 22, 21, "Nonenglish references after End"));
  t.Send(Key::Home);
  ASSERT_TRUE(on(11, 22, 20, "Case characteristics after Home"));
  t.Send(Key::PageDown);
  ASSERT_TRUE(on(16, 22, 21, "Nonenglish references after PgDn"));

  // The references: 190 lines, 15 at a time on rows 7 to 21.
  const std::vector<std::string>& lines = SampleData().references;
  ASSERT_GE(lines.size(), 190u);
  auto shows = [&](std::size_t first) {
    std::vector<std::string> view(lines.begin() + static_cast<long>(first), lines.begin() + static_cast<long>(first) + 15);
    return ShowsLines(t, 7, 2, 76, view);
  };
  ASSERT_TRUE(Choose(t, "Case references", 22, 11, 16));
  ASSERT_TRUE(shows(0));
  t.Send(Key::PageDown);
  ASSERT_TRUE(shows(15));
  EXPECT_TRUE(ShowsAt(t, 23, 28, "▲")) << "the mark of more above, as after Down";
  t.Send(Key::End);
  ASSERT_TRUE(shows(175));
  EXPECT_TRUE(ShowsAt(t, 23, 52, "  ")) << "no mark of more below at the end";
  // At the end PgDn changes nothing: a Down and an Up then move one line.
  t.Send(Key::PageDown);
  ASSERT_TRUE(DownChangesNothing(t, 7, 21, 2, 76));
  t.Send(Key::PageUp);
  ASSERT_TRUE(shows(159));
  t.Send(Key::Home);
  ASSERT_TRUE(shows(0));
  t.Send(Key::Esc);
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "cyclosporin:  all incidents"); },
                    "the topic menu again"));
  t.Send(Key::Esc);
  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0));
}

// The mouse, sent by the emulator as a terminal sends it: curses asks for
// SGR reports at start and gives them up at the end; a click turns a page,
// chooses a menu line, and a turn of the wheel scrolls the list under it.
TEST(Mouse, ClicksChooseAndTheWheelScrolls) {
  ScratchDir dir;
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = dir.str();
  PtyTerminal t(o);
  ASSERT_TRUE(t.WaitFor(ShowsKeyPrompt, milliseconds(20'000))) << t.Dump();
  EXPECT_NE(t.RawOutput().find(kMouseOn), std::string::npos) << "the program asked for SGR mouse reports";
  EXPECT_TRUE(t.MouseReported());
  // A click anywhere turns the two pages.
  const std::string firstPage = BelowStatusLine(t);
  t.Click(20, 40);
  ASSERT_TRUE(Shows(t, [&](const PtyTerminal& s) { return ShowsKeyPrompt(s) && BelowStatusLine(s) != firstPage; },
                    "the second page"));
  t.Click(3, 7);
  ASSERT_TRUE(Shows(t, ShowsMainScreen, "the main menu"));

  // The wheel over the menu moves the highlight; elsewhere it does nothing.
  t.Wheel(10, 5, false);
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return HighlightOn(s, 8, 3, 12); }, "dactinomycin"));
  t.Wheel(10, 60, false);
  t.Wheel(10, 5, true);
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return HighlightOn(s, 7, 3, 12); }, "methotrexate again"));

  // A click on a line chooses it, then on a kind, then on a topic.
  t.Click(17, 5);
  ASSERT_TRUE(ShowsAt(t, 17, 27, "oral poisoning"));
  t.Click(19, 27);
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "podophyllin injection"); },
                    "the topic menu of the third kind"));
  t.Click(15, 30);
  const std::vector<std::string>& lines = SampleData().references;
  ASSERT_TRUE(ShowsLines(t, 7, 2, 76, {lines.begin(), lines.begin() + 15}));
  t.Wheel(12, 40, false);
  t.Wheel(12, 40, false);
  ASSERT_TRUE(ShowsLines(t, 7, 2, 76, {lines.begin() + 2, lines.begin() + 17}));
  t.Wheel(12, 40, true);
  ASSERT_TRUE(ShowsLines(t, 7, 2, 76, {lines.begin() + 1, lines.begin() + 16}));

  t.Send(Key::Esc);
  t.Send(Key::Esc);
  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0));
  EXPECT_GT(t.RawOutput().rfind(kMouseOff), t.RawOutput().rfind(kMouseOn)) << "the reports switched off at the end";
  EXPECT_FALSE(t.MouseReported());
}

// A signal that ends the program gives the mouse back with the terminal.
TEST(Mouse, ASignalThatEndsTheProgramSwitchesTheReportsOff) {
  ScratchDir dir;
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = dir.str();
  PtyTerminal t(o);
  ASSERT_TRUE(t.WaitFor(ShowsKeyPrompt, milliseconds(20'000))) << t.Dump();
  ASSERT_TRUE(t.MouseReported());
  t.Signal(SIGTERM);
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, KilledBy(SIGTERM));
  EXPECT_FALSE(t.MouseReported());
}

// --no-mouse: the program never asks for the mouse, so the terminal keeps
// it (for selecting text) and a click does nothing.
TEST(Mouse, NoMouseLeavesTheMouseToTheTerminal) {
  ScratchDir dir;
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = dir.str();
  o.args = {"--no-mouse"};
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  const std::string menu = BelowStatusLine(t);
  t.Click(17, 5);
  t.Wheel(10, 5, false);
  t.WaitQuiet(milliseconds(200), milliseconds(2000));
  EXPECT_FALSE(t.MouseReported());
  EXPECT_EQ(BelowStatusLine(t), menu);
  EXPECT_EQ(t.RawOutput().find("\x1b[?1000"), std::string::npos);
  EXPECT_EQ(t.RawOutput().find(kMouseOn), std::string::npos);
  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0));
}

// F1 shows the keys of the screen in a window over it; the next key only
// closes it, and the screen is as it was.
TEST(KeyHelp, F1ShowsTheKeysAndAnyKeyGivesTheScreenBack) {
  ScratchDir dir;
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = dir.str();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  struct Where {
    std::string name;
    std::string line;  // a line of the help of that screen
  };
  const auto help = [&](const Where& w) {
    t.WaitQuiet(milliseconds(50), milliseconds(1000));
    const std::string before = BelowStatusLine(t);
    t.Send(Key::F1);
    EXPECT_TRUE(Shows(t, [&](const PtyTerminal& s) { return s.ScreenText().find(w.line) != std::string::npos; },
                      "the key help of " + w.name));
    EXPECT_NE(t.ScreenText().find("Keys"), std::string::npos) << t.Dump();
    EXPECT_NE(t.ScreenText().find("Any key closes this window."), std::string::npos) << t.Dump();
    t.Send(Key::Esc);  // closes the help, nothing more
    EXPECT_TRUE(Shows(t, [&](const PtyTerminal& s) { return BelowStatusLine(s) == before; },
                      w.name + " as it was"));
  };
  help({"the main menu", "/ or F3      Find a drug, a class, a kind or any word"});
  ASSERT_TRUE(ChooseIncident(t, "dactinomycin", "IV overdose"));
  help({"the topic menu", "ESC          back to the main menu"});
  ASSERT_TRUE(ChooseTopic(t, "Case references"));
  ASSERT_TRUE(ShowsAt(t, 23, 31, "Cursor keys scroll."));
  help({"the references", "PgUp, PgDn   scroll a window's height"});
  t.Send(Key::Esc);
  t.Send("/");
  ASSERT_TRUE(ShowsAt(t, kQueryRow, kHeadCol, "Find: _"));
  help({"Find", "Backspace     takes back the last character"});
  t.Send(Key::Esc);
  t.Send(Key::Esc);
  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0));
}

}  // namespace
}  // namespace misadose::testing
