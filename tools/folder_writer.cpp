#include "tools/folder_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "tools/output.h"

namespace misadose::data {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStaging = ".tmp-";
constexpr std::string_view kAside = ".old-";
constexpr std::size_t kSuffixLength = 6;  // mkdtemp's XXXXXX
constexpr int kMaxLinks = 40;

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { Close(); }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes it; the error number of a close that failed, or 0.
  int Close() {
    if (fd_ < 0) return 0;
    int r = ::close(std::exchange(fd_, -1));
    return r == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

bool IsDataFile(std::string_view name) {
  return std::find(kFileNames.begin(), kFileNames.end(), name) != kFileNames.end();
}

class Writer {
 public:
  Writer(const std::vector<FileImage>& files, const fs::path& target, const WriteSteps& steps)
      : files_(files), shown_(target.string()), steps_(steps) {}

  WriteResult Run() {
    if (!Resolve() || !Lock()) return result_;
    RemoveLeftovers();
    if (!LookAtTarget() || !MakeStaging()) return result_;
    if (!WriteFiles() || !CarryOver() || !Sync(staging_.get(), "sync the new folder", StagingPath())) {
      Abandon();
      return result_;
    }
    if (!Swap()) return result_;
    if (!Sync(parent_.get(), "sync " + parentPath_.string(), parentPath_)) {
      result_.failure += " (the new set may not survive a power failure)";
    }
    RemoveOldSet();
    return result_;
  }

 private:
  // 0 to take the step; else the error number the hook makes it fail with.
  int Hook(std::string_view step) const { return steps_.before ? steps_.before(step) : 0; }
  void Note(const std::string& text) const {
    if (steps_.note) steps_.note(text);
  }

  // Runs `call` (a system call returning -1 on failure) unless the hook
  // fails the step; returns 0 or the error number.
  template <typename Call>
  int Do(std::string_view step, Call call) const {
    if (int e = Hook(step)) return e;
    for (;;) {
      if (call() >= 0) return 0;
      if (errno != EINTR) return errno;
    }
  }

  bool Fail(const std::string& what, int error = 0) {
    result_.failure = error != 0 ? what + ": " + Reason(error) : what;
    return false;
  }

  std::string Aside(std::string_view kind, std::string_view suffix) const {
    return "." + name_ + std::string(kind) + std::string(suffix);
  }
  fs::path StagingPath() const { return parentPath_ / stagingName_; }

  // The folder the set goes into: the target, or the folder it links to.
  // Its parent is resolved whole, so that every name below is looked up
  // in one folder.
  bool Resolve() {
    std::error_code ec;
    fs::path folder = fs::absolute(fs::path(shown_), ec);
    if (ec) return Fail("cannot find " + shown_, ec.value());
    for (int links = 0;; ++links) {
      if (folder.filename().empty()) folder = folder.parent_path();  // a trailing separator
      if (folder.filename() == "." || folder.filename() == "..") folder = fs::weakly_canonical(folder, ec);
      if (ec) return Fail("cannot build into " + shown_, ec.value());
      fs::path parent = fs::canonical(folder.parent_path(), ec);
      if (ec) return Fail("cannot build into " + shown_ + ": " + folder.parent_path().string(), ec.value());
      folder = parent / folder.filename();
      struct stat st {};
      if (::lstat(folder.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
      if (links == kMaxLinks) return Fail("cannot build into " + shown_, ELOOP);
      fs::path link = fs::read_symlink(folder, ec);
      if (ec) return Fail("cannot read the link " + folder.string(), ec.value());
      folder = link.is_absolute() ? link : parent / link;
    }
    parentPath_ = folder.parent_path();
    name_ = folder.filename().string();
    if (name_.empty()) return Fail("cannot build into " + shown_ + ": a data set needs a folder of its own");
    parent_ = Fd(::open(parentPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_.ok()) return Fail("cannot open the folder " + parentPath_.string(), errno);
    // Refused before a lock file is made beside it (and looked at again
    // under the lock).
    struct stat st {};
    if (::fstatat(parent_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
      return Fail(shown_ + " is not a folder");
    }
    return true;
  }

  bool Lock() {
    const std::string lockName = "." + name_ + ".lock";
    if (int e = Do("lock", [&] {
          lock_ = Fd(::openat(parent_.get(), lockName.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644));
          return lock_.get();
        })) {
      return Fail("cannot make the lock file " + (parentPath_ / lockName).string(), e);
    }
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return Fail("cannot lock " + (parentPath_ / lockName).string(), errno);
    Note("waiting for another build into " + shown_ + " to finish");
    if (int e = Do("wait for the lock", [&] { return ::flock(lock_.get(), LOCK_EX); })) {
      return Fail("cannot lock " + (parentPath_ / lockName).string(), e);
    }
    return true;
  }

  // What a build stopped before its end left beside the target: its new
  // folder, and the old set after a swap, or renamed aside before one.
  void RemoveLeftovers() {
    std::vector<std::string> staged, aside;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(parentPath_, ec)) {
      std::string n = e.path().filename().string();
      for (auto [kind, list] : {std::pair{kStaging, &staged}, std::pair{kAside, &aside}}) {
        std::string prefix = "." + name_ + std::string(kind);
        if (n.size() == prefix.size() + kSuffixLength && n.starts_with(prefix)) list->push_back(n);
      }
    }
    struct stat st {};
    if (!aside.empty() && ::fstatat(parent_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      // Stopped between renaming the old set aside and the new one in.
      const std::string back = aside.back();
      if (Do("put back " + back, [&] { return ::renameat(parent_.get(), back.c_str(), parent_.get(), name_.c_str()); }) ==
          0) {
        ::fsync(parent_.get());
        aside.pop_back();
        Note("put back the old set, which a build that did not finish had moved to " + (parentPath_ / back).string());
      }
    }
    for (const std::vector<std::string>* list : {&staged, &aside}) {
      for (const std::string& n : *list) {
        fs::path path = parentPath_ / n;
        if (int e = Hook("remove " + n)) {
          Note("cannot remove " + path.string() + ", left by a build that did not finish: " + Reason(e));
          continue;
        }
        fs::remove_all(path, ec);
        if (ec) {
          Note("cannot remove " + path.string() + ", left by a build that did not finish: " + ec.message());
        } else {
          Note("removed " + path.string() + ", left by a build that did not finish");
        }
      }
    }
  }

  // Whether there is a set to replace, and what else its folder holds.
  bool LookAtTarget() {
    struct stat st {};
    if (::fstatat(parent_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return true;
      return Fail("cannot look at " + shown_, errno);
    }
    if (!S_ISDIR(st.st_mode)) return Fail(shown_ + " is not a folder");
    exists_ = true;
    mode_ = st.st_mode & 07777;
    old_ = Fd(::openat(parent_.get(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!old_.ok()) return Fail("cannot open " + shown_, errno);
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(parentPath_ / name_, ec)) {
      std::string n = e.path().filename().string();
      struct stat entry {};
      if (::fstatat(old_.get(), n.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // gone since it was listed
        return Fail("cannot look at " + n + " in " + shown_, errno);
      }
      if (IsDataFile(n)) {
        // Only a regular file is a data file a build wrote; anything else
        // under that name is the user's, and the build would put a data
        // file in its place.
        if (!S_ISREG(entry.st_mode)) {
          return Fail(shown_ + " holds " + n + ", " + Kind(entry.st_mode) +
                      " where the build writes a data file; move it out of " + shown_);
        }
        dataFiles_.emplace(n, FileId{entry.st_dev, entry.st_ino});
        continue;
      }
      if (S_ISDIR(entry.st_mode)) {
        return Fail(shown_ + " holds the folder " + n +
                    ": a build replaces the whole folder, and carries over only files; move " + n + " out of it");
      }
      carried_.push_back(n);
    }
    if (ec) return Fail("cannot list " + shown_, ec.value());
    return true;
  }

  static std::string Kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
  }

  // Whether `n` in the old set is the data file the build saw there at its
  // start (and replaced), not something put there since.
  bool SeenAtStart(int dir, const std::string& n) const {
    auto it = dataFiles_.find(n);
    struct stat st {};
    return it != dataFiles_.end() && ::fstatat(dir, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_dev == it->second.dev && st.st_ino == it->second.ino;
  }

  bool MakeStaging() {
    std::string pattern = (parentPath_ / Aside(kStaging, "XXXXXX")).string();
    if (int e = Do("make the new folder", [&] { return ::mkdtemp(pattern.data()) == nullptr ? -1 : 0; })) {
      return Fail("cannot make a folder beside " + shown_, e);
    }
    stagingName_ = fs::path(pattern).filename().string();
    suffix_ = stagingName_.substr(stagingName_.size() - kSuffixLength);
    staging_ = Fd(::openat(parent_.get(), stagingName_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // mkdtemp leaves the folder private; the set keeps the old folder's
    // permissions, or is for everyone to read.
    if (!staging_.ok() || ::fchmod(staging_.get(), exists_ ? mode_ : 0755) != 0) {
      int e = errno;
      Abandon();
      return Fail("cannot make a folder beside " + shown_, e);
    }
    return true;
  }

  bool WriteFiles() {
    for (const FileImage& f : files_) {
      const std::string name(f.name);
      Fd out;
      int e = Do("write " + name, [&] {
        out = Fd(::openat(staging_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        return out.get();
      });
      if (e == 0) e = WriteAll(out.get(), f.bytes);
      if (e == 0) e = Do("sync " + name, [&] { return ::fsync(out.get()); });
      if (e == 0) e = out.Close();
      if (e != 0) return Fail("cannot write " + name + " for " + shown_, e);
    }
    return true;
  }

  bool CarryOver() {
    for (const std::string& n : carried_) {
      if (int e = Do("link " + n, [&] { return ::linkat(old_.get(), n.c_str(), staging_.get(), n.c_str(), 0); })) {
        return Fail("cannot carry " + n + " over into the new " + shown_, e);
      }
    }
    return true;
  }

  bool Sync(int fd, const std::string& step, const fs::path& what) {
    if (int e = Do(step, [&] { return ::fsync(fd); })) return Fail("cannot sync " + what.string(), e);
    return true;
  }

  // Removes the new folder of a build that failed before its swap.
  void Abandon() {
    staging_.Close();
    std::error_code ec;
    fs::remove_all(StagingPath(), ec);
    if (ec) Note("cannot remove " + StagingPath().string() + ": " + ec.message() + "; the next build removes it");
  }

  bool Swap() {
    const int dir = parent_.get();
    const char* staged = stagingName_.c_str();
    const char* target = name_.c_str();
    if (!exists_) {
      int e = Do("move in", [&] { return ::renameat2(dir, staged, dir, target, RENAME_NOREPLACE); });
      if (e == EINVAL || e == ENOSYS) e = Do("move in", [&] { return ::renameat(dir, staged, dir, target); });
      if (e != 0) {
        Abandon();
        return Fail("cannot move the new folder to " + shown_, e);
      }
      result_.target = WriteResult::Target::kReplaced;
      oldSet_.clear();
      return true;
    }
    int e = Do("exchange", [&] { return ::renameat2(dir, staged, dir, target, RENAME_EXCHANGE); });
    if (e == 0) {
      result_.target = WriteResult::Target::kReplaced;
      oldSet_ = stagingName_;
      return true;
    }
    if (e != EINVAL && e != ENOSYS) {
      Abandon();
      return Fail("cannot swap the new folder with " + shown_, e);
    }
    // No exchange here: the old set goes aside, then the new one in.
    const std::string aside = Aside(kAside, suffix_);
    if (int a = Do("move the old set aside", [&] { return ::renameat(dir, target, dir, aside.c_str()); })) {
      Abandon();
      return Fail("cannot move " + shown_ + " aside", a);
    }
    if (int m = Do("move in", [&] { return ::renameat(dir, staged, dir, target); })) {
      if (Do("put back", [&] { return ::renameat(dir, aside.c_str(), dir, target); }) != 0) {
        result_.target = WriteResult::Target::kMissing;
        return Fail("cannot move the new folder to " + shown_ + " (" + Reason(m) + "), nor the old set back from " +
                    (parentPath_ / aside).string() + "; the next build puts it back");
      }
      Abandon();
      return Fail("cannot move the new folder to " + shown_, m);
    }
    result_.target = WriteResult::Target::kReplaced;
    oldSet_ = aside;
    return true;
  }

  // After the swap: files put into the old folder while the build ran are
  // linked into the new one, then the old set is removed.
  void RemoveOldSet() {
    if (oldSet_.empty()) return;
    const fs::path oldPath = parentPath_ / oldSet_;
    std::error_code ec;
    std::set<std::string, std::less<>> known(carried_.begin(), carried_.end());
    Fd oldDir(::openat(parent_.get(), oldSet_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Fd newDir(::openat(parent_.get(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const fs::directory_entry& e : fs::directory_iterator(oldPath, ec)) {
      std::string n = e.path().filename().string();
      if (known.contains(n) || (IsDataFile(n) && SeenAtStart(oldDir.get(), n))) continue;
      // A data file's name taken since the start, or a folder, is not
      // linked into the new set: the old one is kept whole instead.
      if (IsDataFile(n) || e.is_directory(ec) || ::linkat(oldDir.get(), n.c_str(), newDir.get(), n.c_str(), 0) != 0) {
        // Kept under a name no later build removes.
        const std::string kept = Aside(".kept-", suffix_);
        if (::renameat(parent_.get(), oldSet_.c_str(), parent_.get(), kept.c_str()) != 0) {
          Note("the old set in " + oldPath.string() + " holds " + n + ", put into " + shown_ +
               " during the build; move it out before the next build, which removes that folder");
          return;
        }
        Note("the old set holds " + n + ", put into " + shown_ + " during the build; it is kept in " +
             (parentPath_ / kept).string());
        return;
      }
      Note("carried " + n + " over, put into " + shown_ + " during the build");
    }
    if (int e = Hook("remove the old set")) {
      Note("cannot remove the old set in " + oldPath.string() + ": " + Reason(e) + "; the next build removes it");
      return;
    }
    fs::remove_all(oldPath, ec);
    if (ec) Note("cannot remove the old set in " + oldPath.string() + ": " + ec.message() + "; the next build removes it");
  }

  const std::vector<FileImage>& files_;
  const std::string shown_;  // the target as the user named it
  const WriteSteps& steps_;
  WriteResult result_;
  fs::path parentPath_;
  std::string name_;
  Fd parent_, lock_, old_, staging_;
  bool exists_ = false;
  mode_t mode_ = 0755;
  std::vector<std::string> carried_;
  struct FileId {
    dev_t dev;
    ino_t ino;
  };
  std::map<std::string, FileId, std::less<>> dataFiles_;  // the data files found in the target at the start
  std::string stagingName_, suffix_, oldSet_;
};

}  // namespace

WriteResult WriteFolder(const std::vector<FileImage>& files, const fs::path& folder, const WriteSteps& steps) {
  return Writer(files, folder, steps).Run();
}

}  // namespace misadose::data
