// Window size changes: too small a terminal gets a notice that goes away
// when it is large enough again, and the whole picture comes back.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

constexpr std::string_view kNotice = "needs a terminal of at least 80 columns and 25 rows";

// The screen's text with every run of blanks and line ends made one blank,
// so that a notice wrapped to any width reads as one line.
std::string Flowed(const PtyTerminal& t) {
  std::string out;
  for (char c : t.ScreenText()) {
    bool blank = c == ' ' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

bool ShowsNotice(const PtyTerminal& t) { return Flowed(t).find(kNotice) != std::string::npos; }

bool ShowsWholePicture(const PtyTerminal& t) {
  if (!ShowsMainScreen(t) || !ShowsStatusLine(t) || !ShowsNormalColours(t) || ShowsNotice(t)) return false;
  for (int r = 0; r < t.rows(); ++r) {
    std::string beyond = r < 25 ? t.Text(r, 80, t.cols() - 80) : t.Row(r);
    if (beyond.find_first_not_of(' ') != std::string::npos) return false;
  }
  return true;
}

PtyOptions In(const ScratchDir& dir, int rows = 25, int cols = 80) {
  PtyOptions o;
  o.workDir = dir.str();
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.rows = rows;
  o.cols = cols;
  return o;
}

struct Size {
  int rows, cols;
};
void PrintTo(const Size& s, std::ostream* os) { *os << s.cols << "x" << s.rows; }

class TooSmall : public ::testing::TestWithParam<Size> {};

TEST_P(TooSmall, ShowsTheNoticeUntilTheTerminalIsLargeEnoughAgain) {
  const Size small = GetParam();
  ScratchDir dir;
  PtyTerminal t(In(dir));
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();

  t.Resize(small.rows, small.cols);
  ASSERT_TRUE(t.WaitFor(ShowsNotice, milliseconds(5000))) << t.Dump();
  // Only the notice: none of the picture is left in the smaller window.
  EXPECT_EQ(t.ScreenText().find("▒"), std::string::npos) << t.Dump();
  EXPECT_EQ(t.ScreenText().find("Antineoplastic"), std::string::npos) << t.Dump();

  t.Resize(25, 80);
  ASSERT_TRUE(t.WaitFor(ShowsWholePicture, milliseconds(5000))) << t.Dump();
  EXPECT_EQ(t.Row(24), std::string(80, ' '));

  // Still the same program, still answering.
  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0));
}

INSTANTIATE_TEST_SUITE_P(E2e, TooSmall, ::testing::Values(Size{20, 60}, Size{25, 79}, Size{24, 80}, Size{10, 30}),
                         [](const ::testing::TestParamInfo<Size>& param) {
                           return std::to_string(param.param.cols) + "x" + std::to_string(param.param.rows);
                         });

TEST(Resize, StartingTooSmallShowsTheNoticeThenThePicture) {
  ScratchDir dir;
  PtyTerminal t(In(dir, 20, 60));
  ASSERT_TRUE(t.WaitFor(ShowsNotice, milliseconds(10'000))) << t.Dump();
  t.Resize(25, 80);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(t.WaitFor(ShowsWholePicture, milliseconds(5000))) << t.Dump();
}

TEST(Resize, GrowingKeepsThePictureAtTheTopLeft) {
  ScratchDir dir;
  PtyTerminal t(In(dir));
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  t.Resize(30, 100);
  ASSERT_TRUE(t.WaitFor(ShowsWholePicture, milliseconds(5000))) << t.Dump();
  // A burst of changes ends in the right picture too.
  for (Size s : {Size{26, 90}, Size{20, 70}, Size{40, 120}, Size{25, 81}, Size{25, 80}}) t.Resize(s.rows, s.cols);
  ASSERT_TRUE(t.WaitFor(ShowsWholePicture, milliseconds(5000))) << t.Dump();
}

}  // namespace
}  // namespace misadose::testing
