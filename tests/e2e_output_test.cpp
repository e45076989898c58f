// What the program writes without a terminal: output that cannot be
// written is an error, what a message quotes reaches the terminal escaped,
// and a reader that goes away ends it as it ends a filter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"

namespace misadose::testing {
namespace {

constexpr milliseconds kRun{20'000};

// The program with standard output into `out` (opened for writing) and
// standard error read back; the status as waitpid gives it.
struct Ran {
  int status = 0;
  std::string err;
};
Ran RunInto(const std::vector<std::string>& args, const std::string& out) {
  ScratchDir logs;
  const std::string errPath = (logs.path() / "err").string();
  std::vector<std::string> all{MisadoseBinary()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string data = SampleDataDir();
  pid_t child = ::fork();
  if (child == 0) {
    int o = ::open(out.c_str(), O_WRONLY);
    int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(120);
    ::setenv("MISADOSE_DATA", data.c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(121);
  }
  Ran ran;
  ::waitpid(child, &ran.status, 0);
  std::ifstream in(errPath, std::ios::binary);
  ran.err.assign(std::istreambuf_iterator<char>(in), {});
  return ran;
}

TEST(Output, AFullDiskIsAnErrorForHelpVersionAndReports) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--version"}, {"--report", "1"}}) {
    Ran ran = RunInto(args, "/dev/full");
    EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 1) << args[0] << " " << ran.status;
    EXPECT_TRUE(ran.err.starts_with("misadose: ")) << ran.err;
    EXPECT_NE(ran.err.find("No space left on device"), std::string::npos) << ran.err;
  }
}

bool HasRawControl(std::string_view text) {
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\n') || b == 0x7F) return true;
  }
  return false;
}

// ESC and BEL in what each message quotes come out as "\x1b" and "\x07".
TEST(Output, MessagesEscapeTheControlCharactersTheyQuote) {
  const std::string hostile = "x\x1b[31mRED\a";
  const std::string shown = "x\\x1b[31mRED\\x07";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> environment;  // MISADOSE_DATA
    int status;
  };
  const Case cases[] = {
      {"the --data folder", {"--data", "/" + hostile}, std::nullopt, 1},
      {"MISADOSE_DATA", {}, "/" + hostile, 1},
      {"the --report words", {"--report", hostile}, std::nullopt, 2},
      {"an unknown option", {"--" + hostile}, std::nullopt, 2},
      {"an unknown --format", {"--report", "1", "--format", hostile}, std::nullopt, 2},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::optional<std::string>> env{{"MISADOSE_DATA", c.environment}};
    CapturedRun run = RunWithoutTerminal(c.args, kRun, env);
    EXPECT_EQ(run.status, Exited(c.status)) << c.name << ": " << Describe(run.status) << run.err;
    EXPECT_FALSE(HasRawControl(run.err)) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(shown), std::string::npos) << c.name << ": " << run.err;
    EXPECT_TRUE(run.err.starts_with("misadose: ")) << c.name << ": " << run.err;
  }
}

// A report read by `head -c1`: the program ends by SIGPIPE, even when it
// was started with SIGPIPE ignored.
TEST(Output, AReaderThatGoesAwayEndsAReportBySigpipe) {
  for (bool ignoredAtStart : {false, true}) {
    std::string program = MisadoseBinary(), report = "--report", all = "all", data = "--data",
                folder = SampleDataDir();
    char* argv[] = {program.data(), report.data(), all.data(), data.data(), folder.data(), nullptr};
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGPIPE, ignoredAtStart ? SIG_IGN : SIG_DFL);
      if (::dup2(fds[1], 1) < 0) ::_exit(120);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execv(argv[0], argv);
      ::_exit(121);
    }
    ::close(fds[1]);
    char c;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE)
        << "ignored at start: " << ignoredAtStart << ", status " << status;
  }
}

}  // namespace
}  // namespace misadose::testing
