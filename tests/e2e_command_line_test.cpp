// The command line and the conditions under which the program refuses to
// start: no terminal, an unknown terminal type, arguments.
#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"

namespace misadose::testing {
namespace {

// Starts the real program with varied arguments and environments and checks its exit status and
// its exact words. RunWithoutTerminal gives status, standard output and standard error as separate
// captures; PtyTerminal runs the program on a pseudo-terminal, so a test can also see what was
// drawn and whether the terminal's modes changed. Status 0 stands for a completed request, 1 for a
// refusal to start and 2 for a usage error. Every wait for a run to end is bounded by the limit
// below.
constexpr milliseconds kRun{10'000};

TEST(CommandLine, HelpAndVersionPrintToStandardOutput) {
  CapturedRun help = RunWithoutTerminal({"--help"}, kRun);
  EXPECT_EQ(help.status, Exited(0)) << Describe(help.status);
  EXPECT_TRUE(help.out.starts_with(kUsage)) << help.out;
  EXPECT_NE(help.out.find("ESC"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("NO_COLOR"), std::string::npos) << help.out;
  // What Find reads, and what it never corrects.
  for (std::string_view said : {"Find reads routes written out", "chart abbreviations (\"mtx\", \"6-MP\"",
                                "topic\nwords (\"vincristine management\")", "never corrects a word of three"}) {
    // The search is literal, so the phrase with "\n" in it also fixes where the help text breaks
    // that line.
    EXPECT_NE(help.out.find(said), std::string::npos) << said << " in\n" << help.out;
  }
  EXPECT_EQ(help.err, "");
  // The data folders in the order they are tried, the installed one as
  // found from where the program lies.
  const std::string installed =
      (std::filesystem::path(MisadoseBinary()).parent_path().parent_path() / "share" / "misadose").string();
  // The installed folder is two parents up from the program, then down again: /p/bin/misadose
  // gives /p/share/misadose.
  const std::string steps[] = {"1. DIR of --data", "2. the folder named by the environment variable MISADOSE_DATA",
                               "3. the current folder", "4. the installed data folder", "(here " + installed + ")"};
  std::size_t at = 0;
  for (const std::string& step : steps) {
    // Each search begins at the previous hit, so a step that is present but listed too early
    // counts as missing.
    std::size_t found = help.out.find(step, at);
    EXPECT_NE(found, std::string::npos) << "\"" << step << "\" after offset " << at << " in\n" << help.out;
    // After a miss the offset stays at the last good hit. Taking npos as the new start would make
    // every later step fail as well and hide which one is wrong.
    if (found != std::string::npos) at = found;
  }

  CapturedRun shortHelp = RunWithoutTerminal({"-h"}, kRun);
  EXPECT_EQ(shortHelp.status, Exited(0)) << Describe(shortHelp.status);
  // Equality with the long option's output carries all the checks above over to -h.
  EXPECT_EQ(shortHelp.out, help.out);

  CapturedRun version = RunWithoutTerminal({"--version"}, kRun);
  EXPECT_EQ(version.status, Exited(0)) << Describe(version.status);
  // Adjacent literals are joined at compile time, so MISADOSE_VERSION has to be defined as a
  // quoted string.
  EXPECT_EQ(version.out, "misadose " MISADOSE_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

// In a terminal they print and leave it alone: no alternate screen, no
// change of modes.
TEST(CommandLine, HelpInATerminalLeavesItAlone) {
  PtyOptions o;
  o.args = {"--help"};
  o.rows = 100;  // the whole help, from its first line
  PtyTerminal t(o);
  auto end = t.WaitExit(kRun);
  // Stops the test here if the program did not end in time, since the next line dereferences the
  // result.
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0));
  EXPECT_TRUE(t.WaitForText(0, 0, "Usage: misadose", milliseconds(2000))) << t.Dump();
  // Looks for the escape byte itself, not the word "ESC" that the help contains. Without that byte
  // no colour or cursor sequence can have been sent.
  EXPECT_EQ(t.RawOutput().find('\x1b'), std::string::npos);
  EXPECT_FALSE(t.AltScreen());
  // c_lflag holds the local modes such as echo and line-by-line input, which full-screen programs
  // usually switch off.
  EXPECT_EQ(t.Modes().c_lflag, t.InitialModes().c_lflag);
}

TEST(CommandLine, AnyOtherArgumentIsAUsageError) {
  struct Case {
    std::vector<std::string> args;
    std::string named;  // the argument the message names
  };
  // The message names the first argument that cannot stand where it is. After --help or --version
  // even a known option is refused, so {"-h", "--data", "/"} names --data, while {"-x", "--help"}
  // stops at -x. In {"--help", "--", "--"} the first "--" ends the options and the second is the
  // one named.
  const Case cases[] = {
      {{"-H"}, "-H"},
      {{"--helpx"}, "--helpx"},
      {{"--version", "--help"}, "--help"},
      {{"--help", "extra"}, "extra"},
      {{"cases.cdf"}, "cases.cdf"},
      {{""}, ""},
      {{"-"}, "-"},
      {{"-x", "--help"}, "-x"},
      {{"--data", "/", "--help"}, "--help"},
      {{"-h", "--data", "/"}, "--data"},
      // '--' ends the options, and the program takes no other arguments.
      {{"--", "--report", "6"}, "--report"},
      {{"-d", "/", "--", "x"}, "x"},
      {{"--help", "--", "--"}, "--"},
  };
  for (const Case& c : cases) {
    CapturedRun run = RunWithoutTerminal(c.args, kRun);
    EXPECT_EQ(run.status, Exited(2)) << c.named;
    // Nothing is printed even where --help comes first: the whole command line must be accepted
    // before the help appears.
    EXPECT_EQ(run.out, "") << c.named;
    // An empty argument is still reported, as a pair of quotes with nothing between them.
    EXPECT_EQ(run.err, "misadose: unexpected argument '" + c.named + "'\n" + kUsageErrorEnd) << c.named;
  }
  // The data folder missing after its option, or given twice.
  const std::pair<std::vector<std::string>, std::string> folderErrors[] = {
      {{"--data"}, "option '--data' needs a folder"},
      {{"-d", ""}, "option '-d' needs a folder"},
      {{"--data", SampleDataDir(), "-d", SampleDataDir()}, "the data folder is given twice ('-d')"},
  };
  for (const auto& [args, message] : folderErrors) {
    CapturedRun run = RunWithoutTerminal(args, kRun);
    EXPECT_EQ(run.status, Exited(2)) << message;
    // The option is quoted as it was typed, -d or --data. Giving the same folder twice is an error
    // too.
    EXPECT_EQ(run.err, "misadose: " + message + "\n" + kUsageErrorEnd);
  }
}

// A '--' with nothing after it changes nothing.
TEST(CommandLine, ADoubleDashAtTheEndIsTaken) {
  CapturedRun version = RunWithoutTerminal({"--version", "--"}, kRun);
  EXPECT_EQ(version.status, Exited(0)) << version.err;
  EXPECT_TRUE(version.out.starts_with("misadose ")) << version.out;
  // The format name is accepted in capitals, and the leading "# " shows that Markdown was written.
  CapturedRun report = RunWithoutTerminal({"--report", "6", "-f", "MARKDOWN", "-d", SampleDataDir(), "--"}, kRun);
  EXPECT_EQ(report.status, Exited(0)) << report.err;
  EXPECT_TRUE(report.out.starts_with("# ")) << report.out.substr(0, 200);
  CapturedRun run = RunWithoutTerminal({"-d", SampleDataDir(), "--"}, kRun);
  // Status 1 rather than 2 shows that the arguments were accepted and the start failed later, at
  // the terminal check.
  EXPECT_EQ(run.status, Exited(1));
  EXPECT_EQ(run.err, "misadose: needs an interactive terminal\n");
}

TEST(CommandLine, WithoutATerminalItSaysSoAndEnds) {
  // With a usable data folder supplied, the absent terminal is the one thing left to refuse.
  CapturedRun run = RunWithoutTerminal({}, kRun, {{"MISADOSE_DATA", SampleDataDir()}});
  EXPECT_EQ(run.status, Exited(1)) << Describe(run.status);
  EXPECT_EQ(run.err, "misadose: needs an interactive terminal\n");
  EXPECT_EQ(run.out, "");

  // Output on a terminal but input from elsewhere: the same, and the
  // terminal is not touched.
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.stdinFromNull = true;
  // Keeps the message off the pseudo-terminal, so that the raw output checked below must be empty
  // if the terminal was left alone.
  o.stderrToPipe = true;
  PtyTerminal t(o);
  auto end = t.WaitExit(kRun);
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(1)) << Describe(*end);
  EXPECT_EQ(t.Stderr(), "misadose: needs an interactive terminal\n");
  EXPECT_EQ(t.RawOutput(), "");
  EXPECT_EQ(t.Modes().c_lflag, t.InitialModes().c_lflag);
}

TEST(CommandLine, AnUnusableTerminalTypeIsNamedAndNothingIsDrawn) {
  struct Case {
    // nullopt leaves TERM out of the environment, whereas "" sets it to nothing; both must give
    // the same message.
    std::optional<std::string> term;
    std::string message;
  };
  const Case cases[] = {
      {"no-such-terminal",
       "misadose: unknown terminal type \"no-such-terminal\" (TERM); no terminfo entry for it\n"},
      {"dumb",
       "misadose: terminal type \"dumb\" (TERM) cannot place the cursor; run it in a full-screen terminal such as "
       "xterm-256color\n"},
      {std::nullopt, "misadose: TERM is not set; set it to your terminal's type (for example TERM=xterm-256color)\n"},
      {"", "misadose: TERM is not set; set it to your terminal's type (for example TERM=xterm-256color)\n"},
  };
  for (const Case& c : cases) {
    // Declared before the terminal, so it is destroyed after it, and the working folder outlasts
    // the session that uses it.
    ScratchDir dir;
    PtyOptions o;
    o.workDir = dir.str();
    o.env["MISADOSE_DATA"] = SampleDataDir();
    o.env["TERM"] = c.term;
    o.stderrToPipe = true;
    PtyTerminal t(o);
    auto end = t.WaitExit(kRun);
    std::string label = c.term ? "TERM=\"" + *c.term + "\"" : "no TERM";
    // A run that does not end leaves the whole test here, skipping the remaining cases; the EXPECT
    // checks below let the loop go on.
    ASSERT_TRUE(end) << label;
    EXPECT_EQ(*end, Exited(1)) << label << ": " << Describe(*end);
    EXPECT_EQ(t.Stderr(), c.message) << label;
    EXPECT_EQ(t.RawOutput(), "") << label;
    EXPECT_EQ(t.Modes().c_lflag, t.InitialModes().c_lflag) << label;
  }
}

}  // namespace
}  // namespace misadose::testing
