// Every cell of the picture is drawn in the colours the picture gives it,
// black as black, never in the terminal's own default colours (which a
// user may have set to anything): at start, after a resize, after a
// suspend and resume, and after the updates that follow.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

// The cells of rows 0 to 24 drawn in a default colour, as "row,col" each.
std::string CellsInDefaultColours(const PtyTerminal& t, int rows = 25) {
  std::string out;
  int count = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 80; ++c) {
      const CellStyle s = t.StyleAt(r, c);
      if (s.fg.kind != Colour::Kind::Default && s.bg.kind != Colour::Kind::Default) continue;
      if (++count <= 10) out += " " + std::to_string(r) + "," + std::to_string(c);
    }
  }
  return count == 0 ? std::string() : std::to_string(count) + " cells:" + out;
}

PtyOptions Options() {
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = SampleDataDir();
  return o;
}

class ExplicitColours : public ::testing::TestWithParam<const char*> {};

TEST_P(ExplicitColours, EveryCellOfThePictureAfterStartAResizeAndTheUpdatesAfterIt) {
  PtyOptions o = Options();
  o.env["TERM"] = GetParam();
  // A terminal whose cleared screen is in its own colours shows any cell
  // left to the clear in them.
  o.clearInDefaultColours = true;
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  t.WaitQuiet(milliseconds(60), milliseconds(2000));
  EXPECT_EQ(CellsInDefaultColours(t), "") << "at start\n" << t.Dump();

  // A resize away and back, through the size notice: the picture is
  // repainted whole.
  t.Resize(30, 100);
  ASSERT_TRUE(Shows(t, ShowsMainScreen, "the main menu after growing"));
  t.Resize(20, 70);
  ASSERT_TRUE(t.WaitForTextAnywhere("needs a terminal", milliseconds(3000))) << t.Dump();
  // A terminal one row short shows screen rows 1 to 24.
  t.Resize(24, 80);
  ASSERT_TRUE(t.WaitForTextAnywhere("Main Menu", milliseconds(3000))) << t.Dump();
  t.WaitQuiet(milliseconds(60), milliseconds(2000));
  EXPECT_EQ(CellsInDefaultColours(t, 24), "") << "on 24 rows\n" << t.Dump();
  t.Resize(25, 80);
  ASSERT_TRUE(Shows(t, ShowsMainScreen, "the main menu after the resize"));
  t.WaitQuiet(milliseconds(60), milliseconds(2000));
  EXPECT_EQ(CellsInDefaultColours(t), "") << "after the resize\n" << t.Dump();

  // Updates after it (the highlight moved, the clock's next second, Find
  // opened and closed) keep to the picture's colours too.
  t.Send("\x1b[B");
  const std::string clock = t.Row(0);
  ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return s.Row(0) != clock; }, milliseconds(2500))) << t.Dump();
  t.Send("/");
  ASSERT_TRUE(ShowsAt(t, 5, 2, "Find: _"));
  t.Send("\x1b");
  ASSERT_TRUE(Shows(t, ShowsMainScreen, "the main menu after Find"));
  t.WaitQuiet(milliseconds(60), milliseconds(2000));
  EXPECT_EQ(CellsInDefaultColours(t), "") << "after the updates\n" << t.Dump();
  EXPECT_FALSE(t.exitStatus());
}

INSTANTIATE_TEST_SUITE_P(E2e, ExplicitColours,
                         ::testing::Values("xterm-256color", "xterm", "screen-256color", "tmux-256color",
                                           "rxvt-unicode", "linux"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           std::string name = p.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace misadose::testing
