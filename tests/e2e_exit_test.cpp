// Every way the program ends gives the terminal back as it was found: echo
// and line editing on, the cursor shown, the main screen back.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

struct Ending {
  const char* name;
  void (*act)(PtyTerminal&);  // null: the signal `sig` is sent
  ExitStatus expected;
  int sig = 0;
  // A fault signal, which a sanitizer's handler takes instead.
  bool fault = false;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

// Ended by a signal, which the exit status names.
Ending Killing(const char* name, int sig, bool fault = false) {
  return Ending{name, nullptr, KilledBy(sig), sig, fault};
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

class EveryEnd : public ::testing::TestWithParam<Ending> {};

// The mode bits the program changes while it runs.
constexpr tcflag_t kLocal = ECHO | ICANON | ISIG | IEXTEN | ECHOE | ECHOK;
constexpr tcflag_t kInput = ICRNL | IXON | INLCR | IGNCR;
constexpr tcflag_t kOutput = OPOST | ONLCR;

TEST_P(EveryEnd, RestoresTheTerminal) {
  const Ending& ending = GetParam();
  // The program under test is built as this test is.
  if (ending.fault && kSanitized) GTEST_SKIP() << "the sanitizer reports this signal";
  ScratchDir dir;
  PtyOptions o;
  o.workDir = dir.str();
  o.env["MISADOSE_DATA"] = SampleDataDir();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  // While it runs the terminal is the program's.
  ASSERT_TRUE(t.AltScreen());
  ASSERT_FALSE(t.CursorVisible());
  ASSERT_EQ(t.Modes().c_lflag & (ECHO | ICANON), 0u);
  // Ctrl-\ is a key while it runs, not the quit signal.
  ASSERT_EQ(t.Modes().c_cc[VQUIT], _POSIX_VDISABLE);
  ASSERT_NE(t.InitialModes().c_cc[VQUIT], _POSIX_VDISABLE);

  if (ending.act != nullptr) {
    ending.act(t);
  } else {
    t.Signal(ending.sig);
  }
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end) << "still running after " << ending.name << "\n" << t.Dump();
  EXPECT_EQ(*end, ending.expected) << Describe(*end);

  const struct termios before = t.InitialModes();
  const struct termios after = t.Modes();
  EXPECT_EQ(after.c_lflag & kLocal, before.c_lflag & kLocal);
  EXPECT_EQ(after.c_iflag & kInput, before.c_iflag & kInput);
  EXPECT_EQ(after.c_oflag & kOutput, before.c_oflag & kOutput);
  EXPECT_EQ(after.c_cc[VQUIT], before.c_cc[VQUIT]);
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_FALSE(t.AltScreen()) << t.Dump();
  // Nothing of the program's picture is left on the main screen.
  EXPECT_EQ(t.ScreenText().find("▒"), std::string::npos) << t.Dump();
}

void PressEsc(PtyTerminal& term) { term.Send(Key::Esc); }
void PressCtrlC(PtyTerminal& term) { term.Send(kCtrlC); }
void SendInt(PtyTerminal& term) { term.Signal(SIGINT); }
// Behind the size notice keys are dropped, but the break still ends it.
void CtrlCBehindTheNotice(PtyTerminal& term) {
  term.Resize(20, 70);
  term.WaitForTextAnywhere("needs a terminal", milliseconds(3000));
  term.Send(kCtrlC);
}

// ESC, the break, and every signal whose default action ends the process.
const Ending kEndings[] = {
    {"Esc", PressEsc, Exited(0)},
    {"CtrlC", PressCtrlC, Exited(6)},
    {"Sigint", SendInt, Exited(6)},
    {"CtrlCBehindTheNotice", CtrlCBehindTheNotice, Exited(6)},
    Killing("Sigterm", SIGTERM),
    Killing("Sighup", SIGHUP),
    Killing("Sigquit", SIGQUIT),
    Killing("Sigpipe", SIGPIPE),
    Killing("Sigalrm", SIGALRM),
    Killing("Sigusr1", SIGUSR1),
    Killing("Sigusr2", SIGUSR2),
    Killing("Sigxcpu", SIGXCPU),
    Killing("Sigxfsz", SIGXFSZ),
    Killing("Sigsys", SIGSYS),
    Killing("Sigtrap", SIGTRAP),
    Killing("Sigvtalrm", SIGVTALRM),
    Killing("Sigprof", SIGPROF),
    Killing("Sigrtmin", SIGRTMIN),
    Killing("Sigabrt", SIGABRT),
    Killing("Sigill", SIGILL),
    Killing("Sigsegv", SIGSEGV, true),
    Killing("Sigbus", SIGBUS, true),
    Killing("Sigfpe", SIGFPE, true),
};

std::string EndingName(const ::testing::TestParamInfo<Ending>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(E2e, EveryEnd, ::testing::ValuesIn(kEndings), EndingName);

// Keys the main menu does not act on leave it waiting as it was, the
// highlight still on "methotrexate"; ESC still ends it at once afterwards.
TEST(Exit, OtherKeysLeaveTheMainScreenWaiting) {
  ScratchDir dir;
  PtyOptions o;
  o.workDir = dir.str();
  o.env["MISADOSE_DATA"] = SampleDataDir();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  auto belowStatusLine = [](const PtyTerminal& s) {
    return s.ScreenText().substr(s.ScreenText().find('\n'));
  };
  auto highlightOn = [](int row) {
    return [row](const PtyTerminal& s) {
      return Attrs(s, row, 3, 12) == std::string(12, 'R') && Attrs(s, row == 7 ? 8 : 7, 3, 12) == std::string(12, '.');
    };
  };
  ASSERT_TRUE(t.WaitFor(highlightOn(7), milliseconds(3000))) << t.Dump();
  const std::string before = belowStatusLine(t);

  for (Key k : {Key::Left, Key::Right}) t.Send(k);
  t.Send(" \x02\t1");  // a letter would open Find
  // Down moves the highlight: once it has, every key sent before it has
  // been read. Up puts it back, and the picture is as it was.
  t.Send(Key::Down);
  ASSERT_TRUE(t.WaitFor(highlightOn(8), milliseconds(3000))) << t.Dump();
  EXPECT_FALSE(t.exitStatus()) << "ended on a key it should ignore";
  t.Send(Key::Up);
  t.WaitFor([&](const PtyTerminal& s) { return highlightOn(7)(s) && belowStatusLine(s) == before; },
            milliseconds(3000));
  EXPECT_TRUE(highlightOn(7)(t)) << t.Dump();
  EXPECT_EQ(belowStatusLine(t), before) << t.Dump();
  EXPECT_TRUE(ShowsMainScreen(t)) << t.Dump();

  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0));
}

// A terminal without an alternate screen (the Linux console) keeps what the
// program showed last: after ESC that is the cleared screen, while the
// break leaves the picture standing as it was.
TEST(Exit, WithoutAnAlternateScreenEscLeavesTheScreenCleared) {
  for (const char* term : {"linux", "vt100"}) {
    for (bool byBreak : {false, true}) {
      ScratchDir dir;
      PtyOptions o;
      o.workDir = dir.str();
      o.env["MISADOSE_DATA"] = SampleDataDir();
      o.env["TERM"] = term;
      PtyTerminal t(o);
      ASSERT_TRUE(PassFrontMatter(t)) << term << "\n" << t.Dump();
      ASSERT_FALSE(t.AltScreen()) << term;
      t.Send(byBreak ? kCtrlC : "\x1b");
      auto end = t.WaitExit(milliseconds(5000));
      ASSERT_TRUE(end) << term;
      EXPECT_EQ(*end, Exited(byBreak ? 6 : 0)) << term;
      if (byBreak) {
        EXPECT_TRUE(ShowsMainScreen(t)) << term << "\n" << t.Dump();
      } else {
        EXPECT_EQ(t.ScreenText().find_first_not_of(" \n"), std::string::npos) << term << "\n" << t.Dump();
      }
      EXPECT_TRUE(t.CursorVisible()) << term;
      EXPECT_NE(t.Modes().c_lflag & ECHO, 0u) << term;
    }
  }
}

// Output stopped with Ctrl-S holds back what the program writes, but not
// its end: SIGTERM ends it within a second, and the terminal is given
// back whole.
TEST(Exit, SigtermEndsWithinASecondWhileOutputIsStopped) {
  ScratchDir dir;
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = dir.str();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  auto highlightOn = [](int row) {
    return [row](const PtyTerminal& s) { return Attrs(s, row, 3, 12) == std::string(12, 'R'); };
  };
  ASSERT_TRUE(t.WaitFor(highlightOn(7), milliseconds(3000))) << t.Dump();
  ASSERT_NE(t.Modes().c_iflag & IXON, 0u) << "Ctrl-S would not stop the output";

  t.Send("\x13");
  // Down is read, but the highlight's move cannot reach the screen: the
  // program waits in its write (or already in that of a clock tick).
  t.Send(Key::Down);
  t.PumpFor(milliseconds(200));
  ASSERT_TRUE(highlightOn(7)(t)) << "output was not stopped\n" << t.Dump();

  const Clock::time_point sent = Clock::now();
  t.Signal(SIGTERM);
  auto end = t.WaitExit(milliseconds(1000));
  ASSERT_TRUE(end) << "still running a second after SIGTERM";
  EXPECT_EQ(*end, KilledBy(SIGTERM)) << Describe(*end);
  EXPECT_LT(Clock::now() - sent, milliseconds(1000));
  const struct termios after = t.Modes();
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  EXPECT_EQ(after.c_iflag & (ICRNL | IXON), t.InitialModes().c_iflag & (ICRNL | IXON));
  // Output flows again, so the reset reached the terminal.
  t.WaitFor([](const PtyTerminal& s) { return !s.AltScreen(); }, milliseconds(500));
  EXPECT_FALSE(t.AltScreen()) << t.Dump();
  EXPECT_TRUE(t.CursorVisible());
}

// A closed terminal window hangs up the program's terminal: it ends, and
// does not stay behind polling a dead terminal.
TEST(Exit, ClosingTheTerminalEndsTheProgram) {
  ScratchDir dir;
  PtyOptions o;
  o.workDir = dir.str();
  o.env["MISADOSE_DATA"] = SampleDataDir();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  t.Hangup();
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end) << "still running with its terminal gone";
  EXPECT_EQ(*end, KilledBy(SIGHUP)) << Describe(*end);
}

}  // namespace
}  // namespace misadose::testing
