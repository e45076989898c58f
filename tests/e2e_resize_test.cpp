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

constexpr std::string_view kNotice = "MISADOSE needs a terminal of at least 80×24 (80 columns, 24 rows); this one is ";
constexpr std::string_view kWayOut = ". Ctrl-C ends the program.";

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

bool ShowsNotice(const PtyTerminal& t) {
  const std::string text = Flowed(t);
  const std::size_t at = text.find(kNotice);
  return at != std::string::npos && text.find(kWayOut, at) != std::string::npos;
}

// The notice, naming the size the terminal has now.
bool ShowsNoticeFor(const PtyTerminal& t, int rows, int cols) {
  const std::string size = std::to_string(cols) + "×" + std::to_string(rows);
  return Flowed(t).find(std::string(kNotice) + size + std::string(kWayOut)) != std::string::npos;
}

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
  ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return ShowsNoticeFor(s, small.rows, small.cols); },
                        milliseconds(5000)))
      << t.Dump();
  // Only the notice: none of the picture is left in the smaller window.
  EXPECT_EQ(t.ScreenText().find("▒"), std::string::npos) << t.Dump();
  EXPECT_EQ(t.ScreenText().find("Antineoplastic"), std::string::npos) << t.Dump();

  t.Resize(25, 80);
  // The whole picture, its last row too: the repaint may arrive in parts.
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& s) { return ShowsWholePicture(s) && s.Row(24) == kFindHintRow; },
                        milliseconds(5000)))
      << t.Dump();

  // Still the same program, still answering.
  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0));
}

INSTANTIATE_TEST_SUITE_P(E2e, TooSmall, ::testing::Values(Size{20, 60}, Size{25, 79}, Size{23, 80}, Size{24, 79}, Size{10, 30}),
                         [](const ::testing::TestParamInfo<Size>& param) {
                           return std::to_string(param.param.cols) + "x" + std::to_string(param.param.rows);
                         });

// Everything below the status line, which changes every second.
std::string BelowStatusLine(const PtyTerminal& t) { return t.ScreenText().substr(t.ScreenText().find('\n')); }

// Where the keys are typed behind the notice, and how the screen shows
// that keys act again once the terminal is large enough.
struct Blind {
  const char* name;
  bool (*reach)(PtyTerminal&);  // from start to the screen
  const char* key;                       // a key that acts there
  bool (*answered)(const PtyTerminal&);  // the screen after it
};
void PrintTo(const Blind& b, std::ostream* os) { *os << b.name; }

bool ReachFirstPage(PtyTerminal& t) { return t.WaitFor(ShowsKeyPrompt, milliseconds(15'000)); }
bool ReachMainMenu(PtyTerminal& t) { return PassFrontMatter(t); }
bool ShowsSecondPage(const PtyTerminal& t) {
  return ShowsKeyPrompt(t) && t.ScreenText().find("mustards") != std::string::npos;
}
bool MainMenuOnSecondLine(const PtyTerminal& t) {
  return ShowsMainScreen(t) && Attrs(t, 8, 3, 12) == std::string(12, 'R') && Attrs(t, 7, 3, 12) == std::string(12, '.');
}

class KeysBehindTheNotice : public ::testing::TestWithParam<Blind> {};

// While the notice stands, keys are read and dropped: none of them turns
// a page, moves a highlight, opens a menu or ends the program. Grown again,
// the terminal shows the screen as it was, and keys act again.
TEST_P(KeysBehindTheNotice, AreReadAndDropped) {
  const Blind& where = GetParam();
  ScratchDir dir;
  PtyTerminal t(In(dir));
  ASSERT_TRUE(where.reach(t)) << t.Dump();
  t.WaitQuiet(milliseconds(60), milliseconds(3000));
  const std::string before = BelowStatusLine(t);
  const std::string top = t.Row(0);  // a window's frame, or the clock

  t.Resize(20, 70);
  ASSERT_TRUE(t.WaitFor(ShowsNotice, milliseconds(5000))) << t.Dump();
  for (std::string_view key : {"\x1b", "\x1bOB", "\x1b[B", "\r", " ", "\x1b"}) {
    t.Send(key);
    t.PumpFor(milliseconds(40));  // a lone ESC is told from a sequence after 25 ms
  }
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& s) { return s.UnreadInput() == 0; }, milliseconds(3000)));
  EXPECT_FALSE(t.WaitExit(milliseconds(200))) << "ended behind the notice";
  EXPECT_EQ(t.UnreadInput(), 0u) << "the keys were not read";
  EXPECT_TRUE(ShowsNotice(t)) << t.Dump();

  t.Resize(25, 80);
  auto asItWas = [&](const PtyTerminal& s) {
    return BelowStatusLine(s) == before && (s.Row(0) == top || ShowsStatusLine(s));
  };
  ASSERT_TRUE(t.WaitFor(asItWas, milliseconds(5000)))
      << "expected the screen as it was:\n" << before << "\n" << t.Dump();
  t.Send(where.key);
  EXPECT_TRUE(t.WaitFor(where.answered, milliseconds(5000))) << t.Dump();
}

INSTANTIATE_TEST_SUITE_P(E2e, KeysBehindTheNotice,
                         ::testing::Values(Blind{"FirstPage", ReachFirstPage, " ", ShowsSecondPage},
                                           Blind{"MainMenu", ReachMainMenu, "\x1bOB", MainMenuOnSecondLine}),
                         [](const ::testing::TestParamInfo<Blind>& param) { return std::string(param.param.name); });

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
