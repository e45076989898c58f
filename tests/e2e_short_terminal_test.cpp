// A terminal of 80x24: the screen's rows 1 to 24, the status line left
// out. A run on 24 rows beside one on 25, given the same keys (and the
// mouse on the same screen cells), shows on its rows 0 to 23 exactly what
// the other shows on rows 1 to 24, on every screen; a resize between the
// two sizes redraws at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"
#include "tests/support/text.h"
#include "tests/support/twins.h"

namespace misadose::testing {
namespace {

// The sample data without the non-English references, whose topic then
// shows the file-not-found notice.
void CopySampleWithout(const ScratchDir& dir, std::string_view left) {
  for (const auto& e : std::filesystem::directory_iterator(SampleDataDir())) {
    const std::string name = e.path().filename().string();
    if (name == left || !e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    dir.Write(name, bytes.str());
  }
}

PtyOptions In(const ScratchDir& dir, int rows) {
  PtyOptions o;
  o.env["MISADOSE_DATA"] = dir.str();
  o.workDir = dir.str();
  o.rows = rows;
  return o;
}

// Pumps both until `pred` holds for the first.
bool WaitFirst(Twins& w, const std::function<bool(const PtyTerminal&)>& pred, milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    w.a.Pump(milliseconds(2));
    w.b.Pump(milliseconds(2));
    if (pred(w.a)) return true;
    if (w.a.exitStatus() || w.b.exitStatus()) return false;
  }
  return false;
}

// The title screen's shading, on 24 rows: screen row 1 (blanks in columns
// 0 to 7) on the top row, row 24 (only columns 77 and 78) at the bottom,
// the final box one row higher.
bool ShowsTitleOn24(const PtyTerminal& t) {
  return t.Row(0) == std::string(8, ' ') + Repeat("░", 71) + " " &&
         t.Row(23) == std::string(77, ' ') + "░░ " && t.Text(6, 1, 53) == "╔" + Repeat("═", 51) + "╗";
}

// Sends the same bytes to both and waits until they show the same.
::testing::AssertionResult Both(Twins& w, std::string_view bytes) {
  w.a.Send(bytes);
  w.b.Send(bytes);
  if (w.Settle()) return ::testing::AssertionSuccess();
  std::string shown;
  for (char c : bytes) shown += c == '\x1b' ? std::string("ESC ") : std::string(1, c);
  return ::testing::AssertionFailure() << "after " << shown << ":\n" << w.Describe();
}

bool ShowsTopicMenuWindow(const PtyTerminal& t) {
  return t.Text(10, 20, 41) == "╔" + Repeat("═", 14) + "ESC returns" + Repeat("═", 14) + "╗";
}

TEST(TwentyFourRows, EveryScreenIsRowsOneToTwentyFourOfTheFullScreen) {
  ScratchDir dir;
  CopySampleWithout(dir, "nonrefs.cdf");
  PtyTerminal full(In(dir, 25)), shortened(In(dir, 24));
  Twins w{full, shortened, 0, 1};

  // The title screen, without its row 0.
  ASSERT_TRUE(shortened.WaitFor(ShowsTitleOn24, milliseconds(10'000))) << shortened.Dump();
  // Through the two pages, each shown alike, to the main menu.
  std::string answered;
  for (;;) {
    ASSERT_TRUE(WaitFirst(
        w, [&](const PtyTerminal& s) { return ShowsMainScreen(s) || (ShowsKeyPrompt(s) && Picture(s, 1, 24) != answered); },
        milliseconds(15'000)))
        << w.Describe();
    ASSERT_TRUE(w.Settle()) << w.Describe();
    if (ShowsMainScreen(full)) break;
    answered = Picture(full, 1, 24);
    full.Send(" ");
    shortened.Send(" ");
  }
  EXPECT_TRUE(ShowsStatusLine(full));
  EXPECT_EQ(shortened.ScreenText().find(full.Row(0)), std::string::npos) << "the clock on 24 rows";

  std::string last = w.PictureA();
  // A key that changes the picture, the same in both.
  auto step = [&](std::string_view bytes) {
    full.Send(bytes);
    shortened.Send(bytes);
    const bool changed = w.SettleChanged(last);
    last = w.PictureA();
    return changed ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no change, or not the same\n"
                                                                                    << w.Describe();
  };
  // The key help, Find with a query, and back.
  ASSERT_TRUE(step("\x1bOP"));
  ASSERT_TRUE(step(" "));
  ASSERT_TRUE(step("/"));
  ASSERT_TRUE(step("methotrexate"));
  ASSERT_TRUE(step("\x1b"));
  // The incident submenu with the agents window (nitrogen mustards), then
  // the topic menu of its first kind.
  ASSERT_TRUE(step("\x1b[B\x1b[B\r"));
  ASSERT_TRUE(step("\r"));
  ASSERT_TRUE(ShowsTopicMenuWindow(full)) << full.Dump();
  // Every topic, its first screen and what keys show of it.
  for (int topic = 0; topic < 6; ++topic) {
    std::string keys = "\x1b[H";
    for (int i = 0; i < topic; ++i) keys += "\x1b[B";
    ASSERT_TRUE(Both(w, keys));
    ASSERT_TRUE(step("\r")) << "topic " << topic + 1;
    if (topic == 5) {
      // The notice stands four seconds; keys wait behind it.
      ASSERT_NE(full.ScreenText().find("File not found"), std::string::npos) << full.Dump();
      ASSERT_TRUE(WaitFirst(
          w, [](const PtyTerminal& s) { return s.ScreenText().find("File not found") == std::string::npos; },
          milliseconds(8000)));
      ASSERT_TRUE(w.Settle()) << w.Describe();
    }
    ASSERT_TRUE(Both(w, "\x1b[B"));
    for (int esc = 0; esc < 4 && !ShowsTopicMenuWindow(full); ++esc) ASSERT_TRUE(Both(w, "\x1b"));
    ASSERT_TRUE(ShowsTopicMenuWindow(full)) << "topic " << topic + 1 << "\n" << full.Dump();
  }
  // The mouse on the same screen cell: a click on the menu's first line
  // (screen row 7, the short terminal's row 6) chooses it in both.
  ASSERT_TRUE(step("\x1b"));
  full.Click(7, 5);
  shortened.Click(6, 5);
  EXPECT_TRUE(w.SettleChanged(last)) << "the click chose nothing, or not the same\n" << w.Describe();
  EXPECT_FALSE(full.exitStatus());
  EXPECT_FALSE(shortened.exitStatus());
}

TEST(TwentyFourRows, AResizeMidTopicRedrawsAtOnce) {
  const std::vector<std::string>& lines = SampleData().references;
  ASSERT_GE(lines.size(), 20u);
  auto window = [&](std::size_t first) {
    return std::vector<std::string>(lines.begin() + static_cast<long>(first),
                                    lines.begin() + static_cast<long>(first) + 15);
  };
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = SampleDataDir();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(ChooseIncident(t, "podophyllin", "injection"));
  ASSERT_TRUE(ChooseTopic(t, "Case references"));
  t.Send("\x1b[B\x1b[B\x1b[B");
  ASSERT_TRUE(ShowsLines(t, 7, 2, 76, window(3)));
  t.WaitQuiet(milliseconds(60), milliseconds(2000));
  const std::string picture = Picture(t, 1, 24);

  t.Resize(24, 80);
  ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return Picture(s, 0, 24) == picture; }, milliseconds(1500)))
      << "expected rows 1 to 24 on the 24 rows:\n" << picture << "\n" << t.Dump();
  // Keys act there, one row higher.
  t.Send("\x1b[B");
  ASSERT_TRUE(ShowsLines(t, 6, 2, 76, window(4)));
  t.Send("\x1b[A");
  ASSERT_TRUE(ShowsLines(t, 6, 2, 76, window(3)));
  t.WaitQuiet(milliseconds(60), milliseconds(2000));

  t.Resize(25, 80);
  ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return Picture(s, 1, 24) == picture && ShowsStatusLine(s); },
                        milliseconds(1500)))
      << t.Dump();
  t.Send("\x1b[B");
  EXPECT_TRUE(ShowsLines(t, 7, 2, 76, window(4)));
  EXPECT_FALSE(t.exitStatus());
}

}  // namespace
}  // namespace misadose::testing
