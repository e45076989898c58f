// `misadose --report ... -o FILE` as a script uses it: the file holds the
// whole document or is left as it was, whatever stops the report (a signal
// in the middle of the write, a file system that is full), and the exit
// status tells a complete report from one whose data files were missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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

// Who runs the program in the table of targets below: where the test runs
// as root and can switch users, an unprivileged one (nobody); as root
// without that, root itself (the other user's links and files are made by
// chown); as anyone else, that user, with the rows that need a second user
// left out.
struct Caller {
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  std::string setpriv;  // the tool that switches to `uid`, or empty
  bool root() const { return uid == 0; }
  bool canChown() const { return ::geteuid() == 0; }

  static Caller Find() {
    Caller c;
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr || nobody->pw_uid == 0) return c;
    for (const char* tool : {"/usr/bin/setpriv", "/bin/setpriv"}) {
      if (::access(tool, X_OK) == 0) {
        c.uid = nobody->pw_uid;
        c.gid = nobody->pw_gid;
        c.setpriv = tool;
        return c;
      }
    }
    return c;
  }

  // The shell's `>` to `output`, as this caller.
  CapturedRun ShellWrite(const std::string& output) const {
    std::vector<std::string> args{"-c", ": > \"$1\"", "sh", output};
    if (setpriv.empty()) return RunWithoutTerminal(args, kRun, {}, "/bin/sh");
    std::vector<std::string> switched{"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                                      "--clear-groups", "--", "/bin/sh"};
    switched.insert(switched.end(), args.begin(), args.end());
    return RunWithoutTerminal(switched, kRun, {}, setpriv);
  }

  CapturedRun Report(const std::string& output) const {
    std::vector<std::string> args{"--report", "1", "-o", output, "-d", SampleDataDir()};
    if (setpriv.empty()) return RunWithoutTerminal(args, kRun);
    std::vector<std::string> switched{"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                                      "--clear-groups", "--", MisadoseBinary()};
    switched.insert(switched.end(), args.begin(), args.end());
    return RunWithoutTerminal(switched, kRun, {}, setpriv);
  }
};

// A user who is neither the caller nor the owner of the folders: the one
// who plants links and files in the shared folder.
constexpr uid_t kOtherUser = 4242;

// The folders of one target: `shared` is sticky and world-writable (as
// /tmp is), `open` world-writable without the sticky bit, `mine` the
// caller's, holding `precious`, a file of the caller's with mode 0600.
struct Targets {
  ScratchDir top;
  fs::path shared, open, mine, precious;
  const Caller& caller;

  explicit Targets(const Caller& c)
      : shared(top.path() / "shared"), open(top.path() / "open"), mine(top.path() / "mine"),
        precious(mine / "precious"), caller(c) {
    ::chmod(top.path().c_str(), 0755);
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    fs::create_directory(open);
    ::chmod(open.c_str(), 0777);
    fs::create_directory(mine);
    Own(mine);
    File(precious, "precious\n", 0600);
    Own(precious);
  }
  void Own(const fs::path& p, uid_t uid) const {
    if (caller.canChown()) {
      EXPECT_EQ(::lchown(p.c_str(), uid, static_cast<gid_t>(-1)), 0) << p;
    }
  }
  void Own(const fs::path& p) const { Own(p, caller.uid); }
  void File(const fs::path& p, const std::string& text, mode_t mode) const {
    std::ofstream(p, std::ios::binary) << text;
    ::chmod(p.c_str(), mode);
  }
  void Link(const std::string& to, const fs::path& at, uid_t owner) const {
    fs::create_symlink(to, at);
    Own(at, owner);
  }
};

// Whether the shell's own `>` on the same target is run beside the program,
// to show that both do the same: always, only where the system protects
// links and files in shared folders as the program does, or never (the
// shell's `>` writes nothing to /dev/full, which ends no redirection).
enum class ByShell { kCompared, kComparedWhereProtected, kNotCompared };

bool SystemProtects() {
  int links = 0, regular = 0, fifos = 0;
  std::ifstream("/proc/sys/fs/protected_symlinks") >> links;
  std::ifstream("/proc/sys/fs/protected_regular") >> regular;
  std::ifstream("/proc/sys/fs/protected_fifos") >> fifos;
  return links >= 1 && regular >= 1 && fifos >= 1;
}

struct Target {
  const char* what;
  bool needsOtherUser;  // a row that cannot be set up without chown
  ByShell shell;
  // Makes what stands there and returns the path given to -o.
  std::function<fs::path(const Targets&)> make;
  int error;        // the errno `>` gives, 0 when it writes
  int errorAsRoot;  // the same for a caller who is root
  // Where the document lands when it is written (empty: at the path given).
  std::function<fs::path(const Targets&)> landsAt;
};

// Each target given to -o either gets the document as the shell's `>`
// would write it there, where links and files in shared folders are
// protected (fs.protected_symlinks, fs.protected_regular), or is refused
// with the errno the shell gives and exit 1, leaving every file as it was.
TEST(ReportFile, WritesOnlyWhereTheShellWouldAndRefusesWithItsErrorElsewhere) {
  const Caller caller = Caller::Find();
  const CapturedRun expected = RunWithoutTerminal({"--report", "1", "-d", SampleDataDir()}, kRun);
  ASSERT_EQ(expected.status, Exited(0)) << expected.err;
  const std::string document = expected.out;
  const std::string name255(255, 'n');

  const Target targets[] = {
      {"another user's link in the sticky shared folder, to the caller's file", true, ByShell::kComparedWhereProtected,
       [](const Targets& t) {
         t.Link(t.precious.string(), t.shared / "r.txt", kOtherUser);
         return t.shared / "r.txt";
       },
       EACCES, EACCES, nullptr},
      {"a file in the caller's folder through another user's link to it in the sticky shared folder", true,
       ByShell::kComparedWhereProtected,
       [](const Targets& t) {
         t.Link(t.mine.string(), t.shared / "dir", kOtherUser);
         return t.shared / "dir" / "new.txt";
       },
       EACCES, EACCES, nullptr},
      {"the caller's own link to a folder, then a relative name and ..", false, ByShell::kCompared,
       [](const Targets& t) {
         t.Link("../mine", t.shared / "own-dir", t.caller.uid);
         return t.shared / "own-dir" / ".." / "mine" / "." / "made.txt";
       },
       0, 0, [](const Targets& t) { return t.mine / "made.txt"; }},
      {"another user's link in a folder that is not sticky", true, ByShell::kCompared,
       [](const Targets& t) {
         t.Link(t.precious.string(), t.open / "r.txt", kOtherUser);
         return t.open / "r.txt";
       },
       0, 0, [](const Targets& t) { return t.precious; }},
      {"another user's dangling link in the sticky shared folder", true, ByShell::kComparedWhereProtected,
       [](const Targets& t) {
         t.Link((t.mine / "new.txt").string(), t.shared / "d.txt", kOtherUser);
         return t.shared / "d.txt";
       },
       EACCES, EACCES, nullptr},
      {"the caller's own link in the sticky shared folder", false, ByShell::kCompared,
       [](const Targets& t) {
         t.Link(t.precious.string(), t.shared / "own.txt", t.caller.uid);
         return t.shared / "own.txt";
       },
       0, 0, [](const Targets& t) { return t.precious; }},
      {"a chain of links a -> b -> c, c missing", false, ByShell::kCompared,
       [](const Targets& t) {
         t.Link("b", t.mine / "a", t.caller.uid);
         t.Link("c", t.mine / "b", t.caller.uid);
         return t.mine / "a";
       },
       0, 0, [](const Targets& t) { return t.mine / "c"; }},
      {"a loop of links", false, ByShell::kCompared,
       [](const Targets& t) {
         t.Link("l2", t.mine / "l1", t.caller.uid);
         t.Link("l1", t.mine / "l2", t.caller.uid);
         return t.mine / "l1";
       },
       ELOOP, ELOOP, nullptr},
      {"a read-only file of the caller's", false, ByShell::kCompared,
       [](const Targets& t) {
         t.File(t.mine / "ro.txt", "read-only\n", 0444);
         t.Own(t.mine / "ro.txt");
         return t.mine / "ro.txt";
       },
       EACCES, 0, nullptr},
      {"another user's file in a world-writable folder", true, ByShell::kCompared,
       [](const Targets& t) {
         t.File(t.open / "f.txt", "theirs\n", 0644);
         t.Own(t.open / "f.txt", kOtherUser);
         return t.open / "f.txt";
       },
       EACCES, 0, nullptr},
      {"another user's world-writable file in the sticky shared folder", true, ByShell::kComparedWhereProtected,
       [](const Targets& t) {
         t.File(t.shared / "f.txt", "theirs\n", 0666);
         t.Own(t.shared / "f.txt", kOtherUser);
         return t.shared / "f.txt";
       },
       EACCES, EACCES, nullptr},
      {"another user's pipe in the sticky shared folder", true, ByShell::kComparedWhereProtected,
       [](const Targets& t) {
         EXPECT_EQ(::mkfifo((t.shared / "p").c_str(), 0666), 0);
         ::chmod((t.shared / "p").c_str(), 0666);
         t.Own(t.shared / "p", kOtherUser);
         return t.shared / "p";
       },
       EACCES, EACCES, nullptr},
      {"a new file of a 255-byte name", false, ByShell::kCompared,
       [name255](const Targets& t) { return t.mine / name255; }, 0, 0, nullptr},
      {"a name of 256 bytes", false, ByShell::kCompared,
       [name255](const Targets& t) { return t.mine / (name255 + "x"); }, ENAMETOOLONG, ENAMETOOLONG, nullptr},
      {"a directory", false, ByShell::kCompared, [](const Targets& t) { return t.mine; }, EISDIR, EISDIR, nullptr},
      {"a file of two names", false, ByShell::kCompared,
       [](const Targets& t) {
         fs::create_hard_link(t.precious, t.mine / "second");
         return t.mine / "second";
       },
       0, 0, [](const Targets& t) { return t.precious; }},
      {"/dev/full", false, ByShell::kNotCompared, [](const Targets&) { return fs::path("/dev/full"); }, ENOSPC, ENOSPC,
       nullptr},
  };

  std::vector<std::string> notRun;
  for (const Target& target : targets) {
    SCOPED_TRACE(target.what);
    if (target.needsOtherUser && !caller.canChown()) {
      notRun.push_back(target.what);
      continue;
    }
    const int error = caller.root() ? target.errorAsRoot : target.error;
    if (target.shell == ByShell::kCompared || (target.shell == ByShell::kComparedWhereProtected && SystemProtects())) {
      Targets s(caller);
      const fs::path path = target.make(s);
      const CapturedRun shell = caller.ShellWrite(path.string());
      if (error != 0) {
        EXPECT_NE(shell.status, Exited(0)) << "the shell wrote to " << path;
        EXPECT_TRUE(shell.err.ends_with(std::string(": ") + std::strerror(error) + "\n")) << shell.err;
      } else {
        EXPECT_EQ(shell.status, Exited(0)) << shell.err;
        const fs::path lands = target.landsAt ? target.landsAt(s) : path;
        std::error_code ec;
        EXPECT_EQ(fs::file_size(lands, ec), 0u) << "the shell's > emptied another file than " << lands;
      }
    }
    Targets t(caller);
    const fs::path output = target.make(t);
    // What stands in each folder before, to tell what the run changed.
    std::map<fs::path, std::string> before;  // the files' contents
    std::set<fs::path> present;              // everything that stands there
    for (const fs::path& dir : {t.shared, t.open, t.mine}) {
      for (const auto& e : fs::directory_iterator(dir)) {
        present.insert(e.path());
        if (!fs::is_symlink(e.path()) && fs::is_regular_file(e.path())) before[e.path()] = Contents(e.path());
      }
    }
    struct stat old {};
    const fs::path lands = target.landsAt ? target.landsAt(t) : output;
    const bool existed = ::stat(lands.c_str(), &old) == 0;
    std::error_code ec;
    const bool wasLink = fs::is_symlink(output, ec);

    const CapturedRun run = caller.Report(output.string());
    if (error != 0) {
      EXPECT_EQ(run.status, Exited(1)) << run.err;
      EXPECT_EQ(run.err, "misadose: the report could not be written: " + output.string() + ": " +
                             std::strerror(error) + "\n");
      if (output == "/dev/full") continue;
      for (const auto& [file, text] : before) EXPECT_TRUE(Contents(file) == text) << file << " was changed";
      for (const fs::path& dir : {t.shared, t.open, t.mine}) {
        for (const auto& e : fs::directory_iterator(dir)) {
          EXPECT_TRUE(present.contains(e.path())) << "made " << e.path();
        }
      }
      continue;
    }
    EXPECT_EQ(run.status, Exited(0)) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Contents(lands), document) << lands;
    struct stat now {};
    ASSERT_EQ(::stat(lands.c_str(), &now), 0) << lands;
    if (existed) {
      EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777) << "the mode kept";
      EXPECT_EQ(now.st_uid, old.st_uid) << "the owner kept";
      EXPECT_EQ(now.st_nlink, old.st_nlink) << "every name kept";
    } else {
      EXPECT_EQ(now.st_uid, caller.uid) << "a new file is the caller's";
    }
    for (const auto& [file, text] : before) {
      if (!fs::equivalent(file, lands)) {
        EXPECT_TRUE(Contents(file) == text) << file << " was changed";
      }
    }
    EXPECT_EQ(fs::is_symlink(output, ec), wasLink) << "a link stays a link";
    for (const fs::path& dir : {t.shared, t.open, t.mine}) {
      for (const auto& e : fs::directory_iterator(dir)) {
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "left " << e.path();
      }
    }
  }
  if (!notRun.empty()) {
    std::string rows;
    for (const std::string& r : notRun) rows += "\n  " + r;
    GTEST_SKIP() << "not root: no second user to own links and files, so these were not run:" << rows;
  }
}

// A pipe is written in place, as `>` writes it: whoever reads it gets the
// whole document.
TEST(ReportFile, APipeIsWrittenInPlace) {
  ScratchDir dir;
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) read.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
  });
  const CapturedRun run = RunWithoutTerminal({"--report", "1", "-o", fifo.string(), "-d", SampleDataDir()}, kRun);
  // Should the program not have opened it, the reader is let go.
  const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (unblock >= 0) ::close(unblock);
  reader.join();
  EXPECT_EQ(run.status, Exited(0)) << run.err;
  const CapturedRun printed = RunWithoutTerminal({"--report", "1", "-d", SampleDataDir()}, kRun);
  EXPECT_EQ(read, printed.out);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A data file that is there but cannot be read is named so, with the
// reason, not as a file that is not found.
TEST(ReportFile, AnUnreadableDataFileIsNamedAsSuch) {
  const Caller caller = Caller::Find();
  if (caller.root()) GTEST_SKIP() << "root reads every file: run as a user, or as root where setpriv can switch";
  ScratchDir data;
  ::chmod(data.path().c_str(), 0755);
  for (const auto& e : fs::directory_iterator(SampleDataDir())) {
    fs::copy_file(e.path(), data.path() / e.path().filename());
  }
  ::chmod((data.path() / "tox.cdf").c_str(), 0);
  std::vector<std::string> args{"--report", "1", "-d", data.str()};
  const CapturedRun run =
      caller.setpriv.empty()
          ? RunWithoutTerminal(args, kRun)
          : RunWithoutTerminal({"--reuid=" + std::to_string(caller.uid), "--regid=" + std::to_string(caller.gid),
                                "--clear-groups", "--", MisadoseBinary(), "--report", "1", "-d", data.str()},
                               kRun, {}, caller.setpriv);
  EXPECT_EQ(run.status, Exited(3)) << run.err;
  EXPECT_EQ(run.err, "misadose: cannot read \"tox.cdf\": Permission denied (the report shows it as not found where "
                     "its topic stands)\n");
}

}  // namespace
}  // namespace misadose::testing
