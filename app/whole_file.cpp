#include "app/whole_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iterator>

namespace misadose {

namespace {

// The new file's name, for the signal handler, which may use only what is
// async-signal-safe: a fixed array and unlink().
char gTemporary[PATH_MAX + 32];
volatile sig_atomic_t gHaveTemporary = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2};

extern "C" void RemoveTemporaryAndEnd(int signal) {
  if (gHaveTemporary != 0) ::unlink(gTemporary);
  // SA_RESETHAND put the default action back: the signal, raised again,
  // ends the program once this handler returns.
  ::raise(signal);
}

// The handlers while the new file exists; signals that were ignored stay
// ignored. The old actions come back when it goes.
class RemoveOnSignal {
 public:
  RemoveOnSignal() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      struct sigaction now {};
      now.sa_handler = RemoveTemporaryAndEnd;
      sigemptyset(&now.sa_mask);
      now.sa_flags = static_cast<int>(SA_RESETHAND);
      installed_[i] = ::sigaction(kEndingSignals[i], nullptr, &old_[i]) == 0 && old_[i].sa_handler != SIG_IGN &&
                      ::sigaction(kEndingSignals[i], &now, nullptr) == 0;
    }
  }
  ~RemoveOnSignal() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (installed_[i]) ::sigaction(kEndingSignals[i], &old_[i], nullptr);
    }
  }
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

 private:
  struct sigaction old_[std::size(kEndingSignals)] {};
  bool installed_[std::size(kEndingSignals)] {};
};

// The ending signals held back while the handler's name changes.
class HoldSignals {
 public:
  HoldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~HoldSignals() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;

 private:
  sigset_t old_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool Fail(const std::string& path, int error, std::string& message) {
  message = path + ": " + std::strerror(error);
  return false;
}

// The folder a path names its last part in.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A sticky folder that everyone may write, such as /tmp: there another
// user may plant a name for the caller to open.
bool Shared(const struct stat& folder) { return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0; }

// Whether something owned by `owner` in `folder` is trusted: the caller's
// own, or the folder owner's, or in a folder that is not shared. This is
// the rule the kernel applies to links (fs.protected_symlinks) and to
// existing files opened to be written (fs.protected_regular), applied here
// whatever those settings are.
bool Trusted(uid_t owner, const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return false;
  return !Shared(st) || owner == ::geteuid() || owner == st.st_uid;
}

// The text of the link at `path`.
bool ReadLink(const std::string& path, std::string& text) {
  char bytes[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), bytes, sizeof bytes);
  if (n < 0) return false;
  if (n == 0 || static_cast<std::size_t>(n) == sizeof bytes) {
    errno = n == 0 ? ENOENT : ENAMETOOLONG;
    return false;
  }
  text.assign(bytes, static_cast<std::size_t>(n));
  return true;
}

// The names of a path, in order, before those of `rest`.
void PutNamesBefore(std::string_view path, std::deque<std::string>& rest) {
  std::deque<std::string> names;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) names.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  rest.insert(rest.begin(), names.begin(), names.end());
}

// As the kernel counts links followed before it calls it a loop.
constexpr int kMostLinks = 40;

// Where the shell's `>` would write: `named` resolved name by name, as the
// kernel resolves it, every symbolic link on the way (of a folder on the
// path as well as the last) followed only where it may be. Fails (errno
// set) where the shell's open would: a link another user planted in a
// shared folder (EACCES), too many links (ELOOP), a name too long
// (ENAMETOOLONG), a missing folder (ENOENT) and the like. `path` is where
// the file stands (absolute), `st` what stands there, `exists` whether
// anything does.
bool Resolve(const std::string& named, std::string& path, struct stat& st, bool& exists) {
  if (named.empty()) {
    errno = ENOENT;
    return false;
  }
  std::string resolved = "/";
  if (named.front() != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return false;
    resolved = cwd;
  }
  // A name ending in '/' names a folder: the shell cannot create it as a
  // file (EISDIR) nor open a file so (ENOTDIR).
  const bool folderNamed = named.back() == '/';
  std::deque<std::string> left;
  PutNamesBefore(named, left);
  int links = 0;
  while (!left.empty()) {
    const std::string name = std::move(left.front());
    left.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      resolved = FolderOf(resolved);
      continue;
    }
    const std::string candidate = resolved == "/" ? "/" + name : resolved + "/" + name;
    const bool last = left.empty();
    if (::lstat(candidate.c_str(), &st) != 0) {
      if (errno != ENOENT || !last) return false;
      if (folderNamed) {
        errno = EISDIR;
        return false;
      }
      path = candidate;
      exists = false;
      return true;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMostLinks) {
        errno = ELOOP;
        return false;
      }
      if (!Trusted(st.st_uid, resolved)) {
        errno = EACCES;
        return false;
      }
      std::string to;
      if (!ReadLink(candidate, to)) return false;
      if (to.front() == '/') resolved = "/";
      PutNamesBefore(to, left);
      continue;
    }
    if (!last && !S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    resolved = candidate;
  }
  if (::lstat(resolved.c_str(), &st) != 0) return false;
  if (folderNamed && !S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  path = resolved;
  exists = true;
  return true;
}

// Something other than a regular file, or a file that only writing in
// place keeps as it is (its owner, its other names): truncated and written,
// as the shell's `>` writes it.
bool WriteInPlace(const std::string& path, int flags, std::string_view bytes, const std::string& named,
                  std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | flags);
  if (fd < 0) return Fail(named, errno, error);
  if (!WriteAll(fd, bytes)) {
    const int e = errno;
    ::close(fd);
    return Fail(named, e, error);
  }
  if (::close(fd) != 0) return Fail(named, errno, error);
  return true;
}

}  // namespace

bool WriteFileWhole(const std::string& named, std::string_view bytes, std::string& error) {
  std::string path;
  struct stat st {};
  bool exists = false;
  if (!Resolve(named, path, st, exists)) return Fail(named, errno, error);
  // What the kernel reaches by the name: a link of /proc (/dev/stdout) may
  // name a pipe or a terminal that has no path of its own.
  struct stat reached {};
  if (::stat(named.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode)) {
    if (S_ISDIR(reached.st_mode)) return Fail(named, EISDIR, error);
    // Another user's pipe in a shared folder is refused as their file is
    // (the kernel's fs.protected_fifos).
    if (exists && S_ISFIFO(st.st_mode) && !Trusted(st.st_uid, FolderOf(path))) return Fail(named, EACCES, error);
    return WriteInPlace(exists ? path : named, exists ? O_NOFOLLOW : 0, bytes, named, error);
  }
  const std::string folder = FolderOf(path);
  mode_t mode = 0;
  bool inPlace = false;
  if (exists) {
    if (S_ISDIR(st.st_mode)) return Fail(named, EISDIR, error);
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return Fail(named, errno, error);
    if (!Trusted(st.st_uid, folder)) return Fail(named, EACCES, error);
    if (!S_ISREG(st.st_mode)) return WriteInPlace(path, O_NOFOLLOW, bytes, named, error);
    mode = st.st_mode & 07777;
    // A file of several names keeps them all only when written in place.
    inPlace = st.st_nlink > 1;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (inPlace) return WriteInPlace(path, O_NOFOLLOW, bytes, named, error);

  // A short name of its own, so that a target whose name is as long as a
  // name may be has room beside it.
  std::string temporary = (folder == "/" ? std::string() : folder) + "/.misadose-XXXXXX";
  if (temporary.size() >= sizeof gTemporary) return Fail(named, ENAMETOOLONG, error);

  RemoveOnSignal removeOnSignal;
  int fd = -1;
  {
    HoldSignals hold;
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return Fail(named, errno, error);
    std::memcpy(gTemporary, temporary.c_str(), temporary.size() + 1);
    gHaveTemporary = 1;
  }
  const auto removeTemporary = [&temporary] {
    HoldSignals hold;
    gHaveTemporary = 0;
    ::unlink(temporary.c_str());
  };
  // The new file takes the old one's owner and group, which only the owner
  // (for a group of theirs) or root may give it; where it cannot, the old
  // file is written in place, as the shell would, so that it stays theirs.
  struct stat made {};
  if (exists && (::fstat(fd, &made) != 0 || made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
      ::fchown(fd, st.st_uid, st.st_gid) != 0) {
    ::close(fd);
    removeTemporary();
    return WriteInPlace(path, O_NOFOLLOW, bytes, named, error);
  }
  if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0) {
    const int e = errno;
    ::close(fd);
    removeTemporary();
    return Fail(named, e, error);
  }
  if (::close(fd) != 0) {
    const int e = errno;
    removeTemporary();
    return Fail(named, e, error);
  }
  {
    HoldSignals hold;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
      const int e = errno;
      gHaveTemporary = 0;
      ::unlink(temporary.c_str());
      return Fail(named, e, error);
    }
    gHaveTemporary = 0;
  }
  // The new name on disk too; a folder that cannot be synced (some file
  // systems refuse) leaves the file whole all the same.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace misadose
