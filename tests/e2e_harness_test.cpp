// The harness itself: what a program writes reaches the emulated screen as a
// terminal would show it, keys and sizes reach the program, and its end is
// seen.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/support/pty_terminal.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

PtyOptions Shell(const std::string& script) {
  PtyOptions o;
  o.program = "/bin/sh";
  o.args = {"-c", script};
  return o;
}

// Runs of a repeated character (REP, which curses uses) reach the right
// margin without pushing the next character onto the next row.
TEST(Harness, RepeatsEndAtTheRightMargin) {
  struct Case {
    const char* script;
    int row;
    const char* expected;  // row from column 70
  };
  const Case cases[] = {
      {R"(printf '\033[1;75Ha\033[4ba')", 0, "    aaaaaa"},
      {R"(printf '\033[2;71Hxy\033[3bz')", 1, "xyyyyz    "},
      {R"(printf '\033[1;71H\033(0a\033[8ba\033(B')", 0, "▒▒▒▒▒▒▒▒▒▒"},
      {R"(printf '\033[3;71H\342\226\222\033[2bQ')", 2, "▒▒▒Q      "},
  };
  for (const Case& c : cases) {
    PtyTerminal t(Shell(c.script));
    ASSERT_TRUE(t.WaitExit(milliseconds(5000))) << c.script;
    EXPECT_EQ(t.Text(c.row, 70, 10), c.expected) << c.script << "\n" << t.Dump();
    EXPECT_EQ(t.Text(c.row + 1, 0, 10), std::string(10, ' ')) << c.script << "\n" << t.Dump();
  }
}

TEST(Harness, KeysSizesAndTheEndReachBothSides) {
  // The shell reports the size it sees, echoes one line typed to it
  // back, then ends with a code of its own.
  PtyTerminal t(Shell("stty -echo; read line; printf 'got:%s\\n' \"$line\"; stty size; exit 3"));
  t.Resize(30, 100);
  t.Send("hello\r");
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(3));
  EXPECT_TRUE(t.WaitForTextAnywhere("got:hello", milliseconds(0))) << t.Dump();
  EXPECT_TRUE(t.WaitForTextAnywhere("30 100", milliseconds(0))) << t.Dump();
  EXPECT_GT(t.BytesWritten(), 10u);
  // The modes the shell left stay readable after it ended.
  EXPECT_EQ(t.Modes().c_lflag & ECHO, 0u);
  EXPECT_NE(t.InitialModes().c_lflag & ECHO, 0u);

  PtyTerminal killed(Shell("sleep 30"));
  killed.Signal(SIGTERM);
  auto end2 = killed.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end2);
  EXPECT_EQ(*end2, KilledBy(SIGTERM));
}

TEST(Harness, CapturesOutputAndErrorWithoutATerminal) {
  CapturedRun run = RunWithoutTerminal({"-c", "test -t 0 || echo out; echo err >&2; exit 4"},
                                       milliseconds(5000), {}, "/bin/sh");
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, Exited(4));
  EXPECT_EQ(run.out, "out\n");
  EXPECT_EQ(run.err, "err\n");
}

// A stand-in for a program with a title screen and two "any key" pages:
// PassFrontMatter answers each page with one key and stops at the main
// screen (the title bar, and the main menu with its "ESC exits." box over
// the shaded background). The script ends with 0 only if it got exactly
// two keys, both blanks.
TEST(Harness, PassFrontMatterAnswersEachPageOnce) {
  const char* script = R"(
stty -echo -icanon
page() { printf '\033[2J\033[3;5H%s\033[22;27HPress any key to continue' "$1"; }
at() { printf '\033[%d;%dH%s' "$1" "$2" "$3"; }
printf '\033[2J\033[10;10Htitle'; sleep 0.3
page 'first page'; IFS= read -rsn1 k1
page 'second page'; IFS= read -rsn1 k2
printf '\033[2J'
shade=$(printf '%.0s▒' $(seq 80))
for r in $(seq 2 24); do at "$r" 1 "$shade"; done
at 2 1 '╔══════════════════════════════════╗'
at 3 1 '║ Antineoplastic medication errors ║'
at 4 1 '╚══════════════════════════════════╝'
at 7 1 '╔══════Main Menu═══════╗'
at 8 1 '║  methotrexate        ║'
at 22 1 '╔══════════════╗'
at 23 1 '║  ESC exits.  ║'
at 24 1 '╚══════════════╝'
if IFS= read -rsn1 -t 0.3 extra; then exit 9; fi
[ "$k1$k2" = "  " ] && exit 0; exit 8
)";
  PtyOptions o;
  o.program = "/bin/bash";
  o.args = {"--norc", "--noprofile", "-c", script};
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t, milliseconds(10'000))) << t.Dump();
  EXPECT_TRUE(ShowsMainScreen(t));
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0)) << Describe(*end);
}

}  // namespace
}  // namespace misadose::testing
