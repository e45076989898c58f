// Ctrl-Z and fg. A program started straight in a new session is an
// orphaned process group, for which the kernel discards terminal stop
// signals; so for a real stop the program runs under an interactive shell
// with job control, in the pty, as it would for a user. The orphaned case
// is tested too: there the stop must come to nothing.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

constexpr std::string_view kPrompt = "ready$ ";
constexpr milliseconds kStep{10'000};

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

PtyOptions Shell(const ScratchDir& dir) {
  PtyOptions o;
  o.program = "/bin/bash";
  o.args = {"--norc", "--noprofile", "-i"};
  o.workDir = dir.str();
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.env["PS1"] = std::string(kPrompt);
  o.env["HISTFILE"] = "/dev/null";
  return o;
}

// The prompt stands at the start of the row the cursor left it on; text on
// the main screen scrolls, so look for it anywhere.
bool AtPrompt(const PtyTerminal& t) {
  if (t.AltScreen()) return false;
  for (int r = 0; r < t.rows(); ++r) {
    std::string row = t.Row(r);
    if (row.starts_with(kPrompt) && row.find_first_not_of(' ', kPrompt.size()) == std::string::npos) return true;
  }
  return false;
}

bool ShowsWholeMainScreen(const PtyTerminal& t) {
  return t.AltScreen() && !t.CursorVisible() && ShowsMainScreen(t) && ShowsStatusLine(t) && ShowsNormalColours(t);
}

TEST(Suspend, CtrlZStopsTheProgramAndFgRepaintsEverything) {
  ScratchDir dir;
  PtyTerminal t(Shell(dir));
  ASSERT_TRUE(t.WaitFor(AtPrompt, kStep)) << t.Dump();

  t.Send(Quoted(MisadoseBinary()) + "\r");
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(t.WaitFor(ShowsWholeMainScreen, kStep)) << t.Dump();

  // Suspended: the shell has the terminal back (its line editor sets modes
  // of its own, so they say nothing here).
  t.Send(kCtrlZ);
  ASSERT_TRUE(t.WaitForTextAnywhere("Stopped", kStep)) << t.Dump();
  ASSERT_TRUE(t.WaitFor(AtPrompt, kStep)) << t.Dump();
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());

  // Blank the alternate screen, so that only a full repaint can bring the
  // picture back.
  t.Send("printf '\\033[?1049h\\033[2J\\033[?1049l'\r");
  ASSERT_TRUE(t.WaitFor(AtPrompt, kStep)) << t.Dump();

  t.Send("fg\r");
  ASSERT_TRUE(t.WaitFor(ShowsWholeMainScreen, kStep)) << t.Dump();
  EXPECT_EQ(t.Row(24), kFindHintRow);
  EXPECT_EQ(t.Modes().c_lflag & (ECHO | ICANON), 0u);
  // The quit character is the program's again: Ctrl-\ is a key it ignores.
  EXPECT_EQ(t.Modes().c_cc[VQUIT], _POSIX_VDISABLE);
  t.Send("\x1c");

  // It runs on as before: the clock ticks, and ESC ends it normally.
  const std::string row0 = t.Row(0);
  EXPECT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return s.Row(0) != row0 && ShowsStatusLine(s); },
                        milliseconds(2500)))
      << t.Dump();
  t.Send(Key::Esc);
  ASSERT_TRUE(t.WaitFor(AtPrompt, kStep)) << t.Dump();
  t.Send("echo \"status=$?\"\r");
  EXPECT_TRUE(t.WaitForTextAnywhere("status=0", kStep)) << t.Dump();
  t.Send("exit\r");
  auto end = t.WaitExit(kStep);
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0));
}

// Without job control the stop is discarded: the program gives the
// terminal back for a moment and then takes it again, repainting all, and
// goes on as before.
TEST(Suspend, CtrlZWithoutJobControlKeepsTheProgramRunning) {
  ScratchDir dir;
  PtyOptions o;
  o.workDir = dir.str();
  o.env["MISADOSE_DATA"] = SampleDataDir();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  const std::size_t before = t.BytesWritten();
  t.Send(kCtrlZ);
  // The whole picture again, sent anew.
  ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return s.BytesWritten() - before > 2000 && ShowsWholeMainScreen(s); },
                        kStep))
      << t.Dump();
  EXPECT_FALSE(t.exitStatus());
  EXPECT_EQ(t.Modes().c_lflag & (ECHO | ICANON), 0u);
  t.Send(Key::Esc);
  auto end = t.WaitExit(kStep);
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0));
}

}  // namespace
}  // namespace misadose::testing
