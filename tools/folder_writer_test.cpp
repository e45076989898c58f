// Replacing a data set's folder: whole or not at all, whatever stops the
// build at whatever step; one build at a time; what a stopped build left
// removed by the next.
#include "tools/folder_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tests/support/scratch_dir.h"

namespace misadose::data {
namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;

// A fresh folder, in memory (/dev/shm) where there is one: the builds sync
// every file, which on a disk would make the hundreds of builds here slow.
class ScratchDir {
 public:
  ScratchDir() {
    fs::path root = fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                    : fs::temp_directory_path();
    std::string pattern = (root / "misadose-writer-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }
  void Write(std::string_view name, std::string_view bytes) const {
    std::ofstream(path_ / std::string(name), std::ios::binary) << bytes;
  }

 private:
  fs::path path_;
};

// A set of the nine files whose bytes say which set it is.
std::vector<FileImage> Set(const std::string& tag) {
  std::vector<FileImage> files;
  for (std::string_view name : kFileNames) files.push_back({name, tag + " " + std::string(name) + "\n"});
  return files;
}

Contents Expected(const std::vector<FileImage>& files, const Contents& others = {}) {
  Contents c = others;
  for (const FileImage& f : files) c[std::string(f.name)] = f.bytes;
  return c;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file of a folder and its bytes; empty when there is no folder.
Contents Read(const fs::path& folder) {
  Contents c;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    c[e.path().filename().string()] = Slurp(e.path());
  }
  return c;
}

// What a build leaves beside the target besides its lock: nothing, once it ended.
std::vector<std::string> Beside(const fs::path& parent, const std::string& name) {
  std::vector<std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(parent)) {
    std::string n = e.path().filename().string();
    if (n != name && n != "." + name + ".lock") out.push_back(n);
  }
  return out;
}

struct Outcome {
  WriteResult result;
  std::vector<std::string> notes;
  std::vector<std::string> steps;
};

// A build with a hook: `fail` gives the error for a step (0 to take it).
Outcome Build(const std::vector<FileImage>& files, const fs::path& target,
          std::function<int(std::string_view)> fail = nullptr) {
  Outcome run;
  WriteSteps steps;
  steps.before = [&](std::string_view step) {
    run.steps.emplace_back(step);
    return fail ? fail(step) : 0;
  };
  steps.note = [&](const std::string& note) { run.notes.push_back(note); };
  run.result = WriteFolder(files, target, steps);
  return run;
}

const std::vector<FileImage> kOld = Set("old");
const std::vector<FileImage> kNew = Set("new");
const Contents kNotes = {{"notes.txt", "the maintainer's own file\n"}};

TEST(WriteFolder, MakesTheFolderWhenMissing) {
  ScratchDir dir;
  Outcome run = Build(kNew, dir.path() / "data");
  EXPECT_EQ(run.result.target, WriteResult::Target::kReplaced);
  EXPECT_EQ(run.result.failure, "");
  EXPECT_EQ(Read(dir.path() / "data"), Expected(kNew));
  EXPECT_EQ(Beside(dir.path(), "data"), std::vector<std::string>{});
  // Readable by all, as mkdir would make it, not mkdtemp's private folder.
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "data").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(WriteFolder, ReplacesTheSetAndCarriesOtherFilesOver) {
  ScratchDir dir;
  fs::path out = dir.path() / "data";
  ASSERT_EQ(Build(kOld, out).result.failure, "");
  std::ofstream(out / "notes.txt") << kNotes.at("notes.txt");
  ::chmod(out.c_str(), 0750);
  Outcome run = Build(kNew, out);
  EXPECT_EQ(run.result.target, WriteResult::Target::kReplaced);
  EXPECT_EQ(run.result.failure, "");
  EXPECT_EQ(Read(out), Expected(kNew, kNotes));
  EXPECT_EQ(Beside(dir.path(), "data"), std::vector<std::string>{});
  EXPECT_TRUE(run.notes.empty()) << run.notes[0];
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
}

TEST(WriteFolder, RefusesWhatItCannotReplaceAndLeavesNothing) {
  ScratchDir dir;
  dir.Write("file", "a file");
  Outcome notAFolder = Build(kNew, dir.path() / "file");
  EXPECT_EQ(notAFolder.result.target, WriteResult::Target::kUnchanged);
  EXPECT_NE(notAFolder.result.failure.find("is not a folder"), std::string::npos) << notAFolder.result.failure;
  EXPECT_EQ(Slurp(dir.path() / "file"), "a file");

  Outcome root = Build(kNew, "/");
  EXPECT_EQ(root.result.target, WriteResult::Target::kUnchanged);
  EXPECT_NE(root.result.failure.find("a data set needs a folder of its own"), std::string::npos) << root.result.failure;

  Outcome noParent = Build(kNew, dir.path() / "missing" / "data");
  EXPECT_EQ(noParent.result.target, WriteResult::Target::kUnchanged);
  EXPECT_NE(noParent.result.failure.find("No such file or directory"), std::string::npos) << noParent.result.failure;
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));

  fs::path out = dir.path() / "data";
  ASSERT_EQ(Build(kOld, out).result.failure, "");
  fs::create_directory(out / "sub");
  Outcome folderInside = Build(kNew, out);
  EXPECT_EQ(folderInside.result.target, WriteResult::Target::kUnchanged);
  EXPECT_NE(folderInside.result.failure.find("holds the folder sub"), std::string::npos) << folderInside.result.failure;
  fs::remove(out / "sub");
  EXPECT_EQ(Read(out), Expected(kOld));
  EXPECT_EQ(Beside(dir.path(), "data"), (std::vector<std::string>{"file"}));
}

// A folder or a link put under a data file's name while the build runs is
// not removed with the old set: the old set is kept whole beside the new.
TEST(WriteFolder, KeepsTheOldSetWhenADataFileNameIsTakenDuringTheBuild) {
  for (bool aLink : {false, true}) {
    ScratchDir dir;
    fs::path out = dir.path() / "data";
    ASSERT_EQ(Build(kOld, out).result.failure, "");
    Outcome run = Build(kNew, out, [&](std::string_view step) {
      if (step == "sync the new folder") {
        fs::remove(out / "tox.cdf");
        if (aLink) {
          fs::create_symlink("tox.cdx", out / "tox.cdf");
        } else {
          fs::create_directory(out / "tox.cdf");
          std::ofstream(out / "tox.cdf" / "notes.txt") << "precious\n";
        }
      }
      return 0;
    });
    EXPECT_EQ(run.result.target, WriteResult::Target::kReplaced);
    EXPECT_EQ(Read(out), Expected(kNew));
    std::vector<std::string> beside = Beside(dir.path(), "data");
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_TRUE(beside[0].starts_with(".data.kept-")) << beside[0];
    const fs::path kept = dir.path() / beside[0] / "tox.cdf";
    if (aLink) {
      EXPECT_EQ(fs::read_symlink(kept), "tox.cdx");
    } else {
      EXPECT_EQ(Slurp(kept / "notes.txt"), "precious\n");
    }
    ASSERT_EQ(run.notes.size(), 1u);
    EXPECT_NE(run.notes[0].find("the old set holds tox.cdf, put into"), std::string::npos) << run.notes[0];
  }
}

// The set is built beside the folder a link names, and swapped there: the
// link stays a link.
TEST(WriteFolder, BuildsBesideTheFolderALinkNames) {
  misadose::testing::ScratchDir here;  // on disk
  // Another file system where there is one, so that a folder made beside
  // the link could not be renamed over its target.
  fs::path elsewhere = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (elsewhere / "misadose-link-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path there = pattern;
  fs::path real = there / "set";
  ASSERT_EQ(Build(kOld, real).result.failure, "");
  fs::create_symlink(real, here.path() / "data");
  std::vector<std::string> stagedIn;
  Outcome run = Build(kNew, here.path() / "data", [&](std::string_view step) {
    if (step == "exchange") {
      for (const fs::directory_entry& e : fs::directory_iterator(there)) {
        if (e.path().filename().string().starts_with(".set.tmp-")) stagedIn.push_back(there.string());
      }
    }
    return 0;
  });
  EXPECT_EQ(run.result.failure, "");
  EXPECT_EQ(stagedIn, std::vector<std::string>{there.string()});
  EXPECT_TRUE(fs::is_symlink(here.path() / "data"));
  EXPECT_EQ(Read(real), Expected(kNew));
  EXPECT_EQ(Beside(there, "set"), std::vector<std::string>{});
  fs::remove_all(there);
}

// What the target holds when a build stops, or fails, at each step.
enum class Scheme { kExchange, kRenames };
void PrintTo(Scheme s, std::ostream* os) { *os << (s == Scheme::kExchange ? "exchange" : "two renames"); }

class EveryStep : public ::testing::TestWithParam<Scheme> {
 protected:
  // The exchange is refused, as by a file system without it, for the
  // scheme of two renames.
  int Refuse(std::string_view step) const {
    return GetParam() == Scheme::kRenames && step == "exchange" ? EINVAL : 0;
  }

  // A folder holding the old set and a file of the maintainer's.
  void Prepare(const ScratchDir& dir) const {
    ASSERT_EQ(Build(kOld, dir.path() / "data").result.failure, "");
    std::ofstream(dir.path() / "data" / "notes.txt") << kNotes.at("notes.txt");
  }

  std::vector<std::string> Steps() const {
    ScratchDir dir;
    Prepare(dir);
    Outcome run = Build(kNew, dir.path() / "data", [this](std::string_view s) { return Refuse(s); });
    EXPECT_EQ(run.result.failure, "");
    return run.steps;
  }

  // The old set, the new one, or in the scheme of two renames, between
  // them, no folder and the old set aside.
  ::testing::AssertionResult Whole(const ScratchDir& dir) const {
    Contents now = Read(dir.path() / "data");
    if (now == Expected(kOld, kNotes) || now == Expected(kNew, kNotes)) return ::testing::AssertionSuccess();
    if (now.empty() && GetParam() == Scheme::kRenames) {
      for (const std::string& n : Beside(dir.path(), "data")) {
        if (n.starts_with(".data.old-") && Read(dir.path() / n) == Expected(kOld, kNotes)) {
          return ::testing::AssertionSuccess();
        }
      }
    }
    std::string files;
    for (const auto& [name, bytes] : now) files += name + ": " + bytes;
    return ::testing::AssertionFailure() << "the folder holds neither set whole:\n" << files;
  }
};

TEST_P(EveryStep, AKilledBuildLeavesOneSetWholeAndTheNextBuildCleansUp) {
  const std::vector<std::string> steps = Steps();
  ASSERT_GT(steps.size(), 20u);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("killed before step " + std::to_string(k) + ": " + steps[k]);
    ScratchDir dir;
    Prepare(dir);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::size_t taken = 0;
      Build(kNew, dir.path() / "data", [&](std::string_view s) {
        if (taken++ == k) ::raise(SIGKILL);
        return Refuse(s);
      });
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(Whole(dir));

    Outcome next = Build(kNew, dir.path() / "data", [this](std::string_view s) { return Refuse(s); });
    EXPECT_EQ(next.result.failure, "");
    EXPECT_EQ(Read(dir.path() / "data"), Expected(kNew, kNotes));
    EXPECT_EQ(Beside(dir.path(), "data"), std::vector<std::string>{});
    for (const std::string& note : next.notes) {
      EXPECT_TRUE(note.find("left by a build that did not finish") != std::string::npos ||
                  note.starts_with("put back the old set"))
          << note;
    }
  }
}

TEST_P(EveryStep, AFailedStepLeavesOneSetWholeAndSaysWhich) {
  for (std::size_t k = 0; k < Steps().size(); ++k) {
    ScratchDir dir;
    Prepare(dir);
    std::size_t taken = 0;
    Outcome run = Build(kNew, dir.path() / "data", [&](std::string_view s) {
      if (taken++ == k) return EIO;
      return Refuse(s);
    });
    const std::string step = run.steps[k];
    SCOPED_TRACE("failed at step " + std::to_string(k) + ": " + step);
    Contents now = Read(dir.path() / "data");
    if (run.result.target == WriteResult::Target::kUnchanged) {
      EXPECT_EQ(now, Expected(kOld, kNotes));
      EXPECT_EQ(Beside(dir.path(), "data"), std::vector<std::string>{});
      EXPECT_NE(run.result.failure.find(std::strerror(EIO)), std::string::npos) << run.result.failure;
    } else if (run.result.target == WriteResult::Target::kReplaced) {
      EXPECT_EQ(now, Expected(kNew, kNotes));
      // Only syncing the parent and removing the old set come after the swap.
      EXPECT_TRUE(step.starts_with("sync /") || step == "remove the old set") << step;
      EXPECT_EQ(run.result.failure.empty(), step == "remove the old set") << run.result.failure;
    } else {
      ADD_FAILURE() << "a failed step left no folder: " << run.result.failure;
    }
    // Whatever was left, the next build removes.
    EXPECT_EQ(Build(kNew, dir.path() / "data").result.failure, "");
    EXPECT_EQ(Beside(dir.path(), "data"), std::vector<std::string>{});
  }
}

// Stopped between its two renames, a build leaves no folder; the next one
// puts the old set back first, so that even when it fails the target
// holds a set again.
TEST(WriteFolder, PutsBackAnOldSetLeftAside) {
  ScratchDir dir;
  fs::path out = dir.path() / "data";
  ASSERT_EQ(Build(kOld, out).result.failure, "");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Build(kNew, out, [](std::string_view s) {
      if (s == "move in") ::raise(SIGKILL);
      return s == "exchange" ? EINVAL : 0;
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(fs::exists(out));
  Outcome next = Build(kNew, out, [](std::string_view s) { return s == "write cases.cdf" ? ENOSPC : 0; });
  EXPECT_EQ(next.result.target, WriteResult::Target::kUnchanged);
  EXPECT_NE(next.result.failure.find("cannot write cases.cdf for "), std::string::npos) << next.result.failure;
  EXPECT_NE(next.result.failure.find(std::strerror(ENOSPC)), std::string::npos) << next.result.failure;
  EXPECT_EQ(Read(out), Expected(kOld));
  ASSERT_FALSE(next.notes.empty());
  EXPECT_TRUE(next.notes[0].starts_with("put back the old set")) << next.notes[0];
  EXPECT_EQ(Beside(dir.path(), "data"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Schemes, EveryStep, ::testing::Values(Scheme::kExchange, Scheme::kRenames),
                         [](const auto& p) { return p.param == Scheme::kExchange ? "Exchange" : "TwoRenames"; });

// Reads what the other end writes until it closes.
std::string Drain(int fd) {
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// A second build waits for the first, then runs: the folder ends with its set.
TEST(WriteFolder, ASecondBuildWaitsForTheFirst) {
  ScratchDir dir;
  fs::path out = dir.path() / "data";
  ASSERT_EQ(Build(kOld, out).result.failure, "");
  int holding[2], release[2], notes[2];
  ASSERT_EQ(::pipe(holding), 0);
  ASSERT_EQ(::pipe(release), 0);
  ASSERT_EQ(::pipe(notes), 0);
  pid_t first = ::fork();
  if (first == 0) {
    // Holds the lock at its swap until released.
    Outcome run = Build(Set("first"), out, [&](std::string_view s) {
      if (s == "exchange") {
        (void)!::write(holding[1], "x", 1);
        char c;
        (void)!::read(release[0], &c, 1);
      }
      return 0;
    });
    ::_exit(run.result.failure.empty() ? 0 : 1);
  }
  char c;
  ASSERT_EQ(::read(holding[0], &c, 1), 1);
  pid_t second = ::fork();
  if (second == 0) {
    WriteSteps steps;
    steps.note = [&](const std::string& note) { (void)!::write(notes[1], note.data(), note.size()); };
    WriteResult r = WriteFolder(Set("second"), out, steps);
    ::_exit(r.failure.empty() ? 0 : 1);
  }
  ::close(notes[1]);
  std::string heard;
  while (heard.find("waiting for another build") == std::string::npos) {
    char buffer[256];
    ssize_t n = ::read(notes[0], buffer, sizeof buffer);
    ASSERT_GT(n, 0) << "the second build did not say it waits";
    heard.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(Read(out), Expected(kOld));  // nothing of the second yet
  ASSERT_EQ(::write(release[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  EXPECT_EQ(status, 0);
  Drain(notes[0]);
  EXPECT_EQ(Read(out), Expected(Set("second")));
  EXPECT_EQ(Beside(dir.path(), "data"), std::vector<std::string>{});
  for (int fd : {holding[0], holding[1], release[0], release[1], notes[0]}) ::close(fd);
}

// Builds started together end with one set whole, and both succeed.
TEST(WriteFolder, BuildsStartedTogetherNeverMix) {
  for (int round = 0; round < 40; ++round) {
    ScratchDir dir;
    fs::path out = dir.path() / "data";
    if (round % 2 == 1) {
      ASSERT_EQ(Build(kOld, out).result.failure, "");
    }
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (const char* tag : {"one", "two"}) {
      pid_t child = ::fork();
      if (child == 0) {
        ::close(start[1]);
        char c;
        (void)!::read(start[0], &c, 1);  // returns when the parent closes its end
        WriteResult r = WriteFolder(Set(tag), out);
        ::_exit(r.failure.empty() && r.target == WriteResult::Target::kReplaced ? 0 : 1);
      }
      children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_EQ(status, 0) << "round " << round;
    }
    Contents now = Read(out);
    EXPECT_TRUE(now == Expected(Set("one")) || now == Expected(Set("two"))) << "round " << round;
    EXPECT_EQ(Beside(dir.path(), "data"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace misadose::data
