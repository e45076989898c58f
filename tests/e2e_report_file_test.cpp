// `misadose --report ... -o FILE` as a script uses it: the file holds the
// whole document or is left as it was, whatever stops the report (a signal
// in the middle of the write, a file system that is full), and the exit
// status tells a complete report from one whose data files were missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"

namespace misadose::testing {
namespace {

namespace fs = std::filesystem;

constexpr milliseconds kRun{20'000};

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names in `dir`, sorted.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The program's report through a shell, so that a test can set limits
// (ulimit) and signal dispositions (trap) for it alone.
CapturedRun Shell(const std::string& script) { return RunWithoutTerminal({"-c", script}, kRun, {}, "/bin/sh"); }

std::string ReportCommand(const std::string& args) {
  return "exec " + Quoted(MisadoseBinary()) + " --data " + Quoted(SampleDataDir()) + " --report " + args;
}

TEST(ReportFile, HoldsWhatStandardOutputWouldAndReplacesAFileKeepingItsMode) {
  ScratchDir dir;
  for (const char* format : {"text", "markdown", "HTML"}) {
    const CapturedRun printed = RunWithoutTerminal({"--report", "all", "-f", format, "--data", SampleDataDir()}, kRun);
    ASSERT_EQ(printed.status, Exited(0)) << printed.err;
    const fs::path file = dir.path() / "report";
    const CapturedRun run =
        RunWithoutTerminal({"--report", "all", "--format=" + std::string(format), "-o", file.string(), "-d",
                            SampleDataDir()},
                           kRun);
    EXPECT_EQ(run.status, Exited(0)) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Contents(file), printed.out) << format;
  }
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"report"}) << "nothing else beside it";

  // An existing file: replaced, its permissions kept.
  const fs::path old = dir.path() / "old.txt";
  dir.Write("old.txt", "the old report\n");
  ::chmod(old.c_str(), 0640);
  const CapturedRun run = RunWithoutTerminal({"--report", "6", "--output", old.string(), "-d", SampleDataDir()}, kRun);
  EXPECT_EQ(run.status, Exited(0)) << run.err;
  EXPECT_TRUE(Contents(old).starts_with("nitrogen mustard IV overdose\n")) << Contents(old).substr(0, 80);
  struct stat st {};
  ASSERT_EQ(::stat(old.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A symbolic link: the file it names is replaced, the link stays.
  dir.Write("target.txt", "before\n");
  fs::create_symlink("target.txt", dir.path() / "link.txt");
  const CapturedRun linked =
      RunWithoutTerminal({"--report", "6", "-o" + (dir.path() / "link.txt").string(), "-d", SampleDataDir()}, kRun);
  EXPECT_EQ(linked.status, Exited(0)) << linked.err;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
  EXPECT_EQ(Contents(dir.path() / "target.txt"), Contents(old));

  // "-" is standard output.
  const CapturedRun dash = RunWithoutTerminal({"--report", "6", "-o", "-", "-d", SampleDataDir()}, kRun);
  EXPECT_EQ(dash.status, Exited(0));
  EXPECT_EQ(dash.out, Contents(old));
}

// A signal that ends the program while the file is written (here SIGXFSZ,
// sent by the kernel when the write passes the shell's file size limit):
// the program ends by it, and neither the new file nor part of it is left;
// an old file is as it was.
TEST(ReportFile, ASignalInTheMiddleOfTheWriteLeavesNoPartOfIt) {
  ScratchDir dir;
  const fs::path file = dir.path() / "all.html";
  const std::string command = "ulimit -f 64; " + ReportCommand("all -f html -o " + Quoted(file.string()));
  const CapturedRun fresh = Shell(command);
  EXPECT_EQ(fresh.status, KilledBy(SIGXFSZ)) << Describe(fresh.status) << fresh.err;
  EXPECT_TRUE(Names(dir.path()).empty()) << Names(dir.path()).front();

  dir.Write("all.html", "the report of yesterday\n");
  const CapturedRun replacing = Shell(command);
  EXPECT_EQ(replacing.status, KilledBy(SIGXFSZ)) << Describe(replacing.status) << replacing.err;
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"all.html"});
  EXPECT_EQ(Contents(file), "the report of yesterday\n");
}

// A write that fails (the file system full, or the file too large for it;
// with SIGXFSZ ignored the write fails with EFBIG as a full disk fails with
// ENOSPC): exit 1, the reason on standard error, nothing left behind.
TEST(ReportFile, AWriteThatFailsLeavesTheOldFileAndSaysWhy) {
  ScratchDir dir;
  const fs::path file = dir.path() / "all.txt";
  dir.Write("all.txt", "kept\n");
  const CapturedRun run = Shell("trap '' XFSZ; ulimit -f 64; " + ReportCommand("all -o " + Quoted(file.string())));
  EXPECT_EQ(run.status, Exited(1)) << Describe(run.status);
  EXPECT_EQ(run.err, "misadose: the report could not be written: " + file.string() + ": File too large\n");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"all.txt"});
  EXPECT_EQ(Contents(file), "kept\n");

  struct Case {
    std::string output;
    std::string reason;
  };
  const Case cases[] = {
      {"/dev/full", "/dev/full: No space left on device"},  // a device: written as it is
      {(dir.path() / "no-such-folder" / "r.txt").string(),
       (dir.path() / "no-such-folder" / "r.txt").string() + ": No such file or directory"},
      {dir.str(), dir.str() + ": Is a directory"},
  };
  for (const Case& c : cases) {
    const CapturedRun failed = RunWithoutTerminal({"--report", "1", "-o", c.output, "-d", SampleDataDir()}, kRun);
    EXPECT_EQ(failed.status, Exited(1)) << c.output;
    EXPECT_EQ(failed.err, "misadose: the report could not be written: " + c.reason + "\n");
  }
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"all.txt"});
}

// Exit status 3: the document was written, but data files were missing,
// each named on standard error; 0 means complete.
TEST(ReportFile, MissingDataFilesMakeTheStatusThree) {
  ScratchDir data, out;
  fs::copy_file(fs::path(SampleDataDir()) / "cases.cdf", data.path() / "cases.cdf");
  const fs::path file = out.path() / "r.md";
  const CapturedRun run = RunWithoutTerminal({"--report", "6", "-f", "markdown", "-o", file.string(), "-d", data.str()},
                                             kRun);
  EXPECT_EQ(run.status, Exited(3)) << run.err;
  std::string expected;
  for (const char* name :
       {"tox.cdx", "tox.cdf", "therapy.cdx", "therapy.cdf", "manage.cdx", "manage.cdf", "sortref.cdf", "nonrefs.cdf"}) {
    expected += "misadose: File not found:  \"" + std::string(name) + "\" (the report says so where its topic stands)\n";
  }
  EXPECT_EQ(run.err, expected);
  const std::string document = Contents(file);
  EXPECT_NE(document.find("Case characteristics"), std::string::npos);
  EXPECT_NE(document.find("File not found:  \"nonrefs.cdf\""), std::string::npos);
  // The same to standard output.
  const CapturedRun printed = RunWithoutTerminal({"--report", "6", "-f", "markdown", "-d", data.str()}, kRun);
  EXPECT_EQ(printed.status, Exited(3));
  EXPECT_EQ(printed.out, document);
}

}  // namespace
}  // namespace misadose::testing
