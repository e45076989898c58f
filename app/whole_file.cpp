#include "app/whole_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// The file a symbolic link names, where it is not there yet as well.
std::string Followed(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  char target[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  if (n <= 0) return path;
  const std::string to(target, static_cast<std::size_t>(n));
  if (to.front() == '/') return to;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
}

// Something other than a regular file: written as it is.
bool WriteInPlace(const std::string& path, std::string_view bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Fail(path, errno, error);
  if (!WriteAll(fd, bytes)) {
    const int e = errno;
    ::close(fd);
    return Fail(path, e, error);
  }
  if (::close(fd) != 0) return Fail(path, errno, error);
  return true;
}

}  // namespace

bool WriteFileWhole(const std::string& named, std::string_view bytes, std::string& error) {
  std::string path = named;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) path = Followed(path);
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Fail(named, EISDIR, error);
  if (exists && !S_ISREG(st.st_mode)) return WriteInPlace(named, bytes, error);
  mode_t mode = 0;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + "/." + base + ".XXXXXX";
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
