// Keys as terminals send them: the cursor keys and Home and End in both of
// their forms (ESC [ x and ESC O x) whatever the terminal's type and mode,
// a lone ESC still ESC, and the NUL key (Ctrl+@), which turns no "any key"
// page.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

constexpr std::string_view kNul{"\0", 1};

// The main menu's highlight, in colours or (without them) reversed.
bool Highlighted(const PtyTerminal& t, int row) {
  const CellStyle s = t.StyleAt(row, 3);
  return Attrs(t, row, 3, 1) == "R" || (s.reverse && !s.bold);
}

// The highlight on `row` of the main menu and on no other line.
bool HighlightOn(const PtyTerminal& t, int row) {
  for (int r = 7; r <= 17; ++r) {
    if (Highlighted(t, r) != (r == row)) return false;
  }
  return true;
}

struct Press {
  std::string_view bytes;
  int row;  // the highlight's row after it
};

class CursorKeys : public ::testing::TestWithParam<const char*> {};

// In the main menu: Down and Up, Home and End in both forms move the
// highlight; Left and Right in both forms are read as keys (the main menu
// does nothing with them) rather than as ESC and two characters, which
// would end the program. A lone ESC ends it as ever.
TEST_P(CursorKeys, BothFormsMoveTheMainMenu) {
  ScratchDir dir;
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = dir.str();
  o.env["TERM"] = GetParam();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& s) { return HighlightOn(s, 7); }, milliseconds(3000))) << t.Dump();

  const Press presses[] = {
      {"\x1b[B", 8},  {"\x1bOB", 9},  {"\x1b[A", 8},  {"\x1bOA", 7},  {"\x1b[F", 17}, {"\x1bOH", 7},
      {"\x1bOF", 17}, {"\x1b[H", 7},  {"\x1b[C", 7},  {"\x1bOC", 7},  {"\x1b[D", 7},  {"\x1bOD", 7},
      {"\x1bOB", 8},
  };
  for (const Press& p : presses) {
    t.Send(p.bytes);
    const std::string sent(p.bytes.substr(1));
    ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return HighlightOn(s, p.row) && s.UnreadInput() == 0; },
                          milliseconds(3000)))
        << "after ESC " << sent << ": expected the highlight on row " << p.row << "\n" << t.Dump();
    ASSERT_FALSE(t.exitStatus()) << "ended on ESC " << sent;
  }
  t.WaitQuiet(milliseconds(50), milliseconds(1000));
  EXPECT_TRUE(HighlightOn(t, 8)) << t.Dump();
  EXPECT_FALSE(t.exitStatus());

  t.Send("\x1b");
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end) << "a lone ESC did not end the program";
  EXPECT_EQ(*end, Exited(0)) << Describe(*end);
}

// Terminals that ask for application cursor keys (ESC O x), that send
// ESC [ x, or with no colours.
INSTANTIATE_TEST_SUITE_P(E2e, CursorKeys,
                         ::testing::Values("xterm-256color", "xterm", "screen-256color", "tmux-256color", "linux",
                                           "vt100", "rxvt-unicode"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string name;
                           for (const char* c = param.param; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

// A list scrolls one line for Down and Up in either form.
TEST(CursorKeys, BothFormsScrollAList) {
  const std::vector<std::string>& lines = SampleData().references;
  ASSERT_GE(lines.size(), 17u);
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
  ASSERT_TRUE(ShowsLines(t, 7, 2, 76, window(0)));

  const struct {
    std::string_view bytes;
    std::size_t first;  // the first line shown after it
  } presses[] = {{"\x1b[B", 1}, {"\x1bOB", 2}, {"\x1b[A", 1}, {"\x1bOA", 0}, {"\x1bOB", 1}};
  for (const auto& p : presses) {
    t.Send(p.bytes);
    ASSERT_TRUE(ShowsLines(t, 7, 2, 76, window(p.first))) << "after ESC " << std::string(p.bytes.substr(1));
  }
  EXPECT_FALSE(t.exitStatus());
}

// Sends the NUL key and waits until the program has read it and had time
// to answer: the page must still stand as it did.
::testing::AssertionResult NulLeavesThePageUp(PtyTerminal& t) {
  t.WaitQuiet(milliseconds(60), milliseconds(3000));
  const std::string before = t.ScreenText().substr(t.ScreenText().find('\n'));
  t.Send(kNul);
  if (!t.WaitFor([](const PtyTerminal& s) { return s.UnreadInput() == 0; }, milliseconds(3000))) {
    return ::testing::AssertionFailure() << "the NUL key was not read";
  }
  t.PumpFor(milliseconds(150));
  if (t.UnreadInput() != 0) return ::testing::AssertionFailure() << "the NUL key was not read";
  const std::string after = t.ScreenText().substr(t.ScreenText().find('\n'));
  if (after != before || t.exitStatus()) {
    return ::testing::AssertionFailure() << "the NUL key turned the page\n" << t.Dump();
  }
  return ::testing::AssertionSuccess();
}

bool ShowsFirstPage(const PtyTerminal& t) {
  return ShowsKeyPrompt(t) && t.ScreenText().find("published case") != std::string::npos;
}
bool ShowsSecondPage(const PtyTerminal& t) {
  return ShowsKeyPrompt(t) && t.ScreenText().find("mustards") != std::string::npos;
}

TEST(NulKey, TurnsNeitherIntroPage) {
  ScratchDir dir;
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = dir.str();
  PtyTerminal t(o);
  ASSERT_TRUE(t.WaitFor(ShowsFirstPage, milliseconds(15'000))) << t.Dump();
  ASSERT_TRUE(NulLeavesThePageUp(t));
  t.Send(" ");
  ASSERT_TRUE(t.WaitFor(ShowsSecondPage, milliseconds(5000))) << t.Dump();
  ASSERT_TRUE(NulLeavesThePageUp(t));
  t.Send(" ");
  EXPECT_TRUE(t.WaitFor(ShowsMainScreen, milliseconds(5000))) << t.Dump();
}

TEST(NulKey, DoesNotPassTheNonEnglishIntroduction) {
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = SampleDataDir();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(ChooseIncident(t, "platinum compounds", "IV overdose"));
  ASSERT_TRUE(ChooseTopic(t, "Nonenglish references"));
  ASSERT_TRUE(ShowsAt(t, 16, 27, "Press any key to proceed"));
  ASSERT_TRUE(NulLeavesThePageUp(t));
  t.Send(" ");
  EXPECT_TRUE(ShowsAt(t, 11, 3, "▼  Cursor keys scroll."));
}

}  // namespace
}  // namespace misadose::testing
