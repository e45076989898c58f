#include "tools/preview.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "text/codepage437.h"
#include "tools/output.h"

namespace misadose::data {

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// An editor's save may be several writes and renames: the build waits
// until the source has been quiet this long, and never longer than the
// second figure after the first change.
constexpr int kQuietMs = 50;
constexpr auto kLongestWait = std::chrono::milliseconds(500);
// A program that does not end when the signal is passed on is killed.
constexpr int kEndWaitMs = 5000;

// The preview's folders in $TMPDIR, and the file in each that names the
// process whose folder it is.
constexpr std::string_view kFolderPrefix = "misadose-preview-";
constexpr std::string_view kOwnerFile = "owner";
// The file in each that names the log the preview made, for the same one.
constexpr std::string_view kLogFile = "log";
constexpr std::string_view kLogSuffix = ".log";
// The file in each whose line the program shows on its bottom row while
// the last save failed, and the variable that names it to the program.
constexpr std::string_view kStatusFile = "status";
constexpr const char* kStatusVariable = "MISADOSE_PREVIEW_STATUS";
constexpr std::size_t kStatusWidth = 80;

// The signals that end a process unless it takes them, and that are sent
// rather than raised by a fault of the process itself: each one the
// preview is sent ends it, after the program and the clean-up; the
// program gets it too. Signals ignored when the preview starts (as nohup
// ignores SIGHUP) stay ignored.
sigset_t EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s = 1; s <= SIGRTMAX; ++s) {
    switch (s) {
      case SIGKILL: case SIGSTOP:                              // cannot be taken
      case SIGSEGV: case SIGBUS: case SIGFPE: case SIGILL: case SIGTRAP:  // faults
      case SIGCHLD: case SIGCONT: case SIGURG: case SIGWINCH:  // end nothing
      case SIGTSTP: case SIGTTIN: case SIGTTOU:                // job control
        continue;
      default:
        break;
    }
    if (s > SIGSYS && s < SIGRTMIN) continue;  // the C library's own
    struct sigaction now {};
    if (::sigaction(s, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    sigaddset(&set, s);
  }
  return set;
}

std::string TimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &tm);
  return text;
}

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// The terminal's title (OSC 2), pushed on the terminal's title stack at the
// start and popped at the end, on terminals known to keep titles; on the
// others, nothing.
class Title {
 public:
  Title() {
    const char* term = std::getenv("TERM");
    const std::string_view t = term != nullptr ? term : "";
    if (::isatty(STDOUT_FILENO) != 1 || t.empty() || t == "dumb" || t.starts_with("linux")) return;
    on_ = true;
    // One write each, so that it never falls between the bytes of one of
    // the program's writes.
    WriteAll(STDOUT_FILENO, "\x1b[22;2t");
  }
  void Set(const std::string& text) const {
    if (on_) WriteAll(STDOUT_FILENO, "\x1b]2;" + Printable(text) + "\x07");
  }
  void Restore() {
    if (on_) WriteAll(STDOUT_FILENO, "\x1b[23;2t");
    on_ = false;
  }

 private:
  bool on_ = false;
};

class Preview {
 public:
  explicit Preview(const PreviewOptions& options) : o_(options) {}
  ~Preview() {
    if (inotify_ >= 0) ::close(inotify_);
    if (signals_ >= 0) ::close(signals_);
    if (log_ >= 0) ::close(log_);
  }

  int Run() {
    // From here on an ending signal is taken in turn, never by surprise:
    // the folder is removed whatever ends the preview.
    sigset_t mask = EndSignals();
    sigaddset(&mask, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &mask, &before_);
    // The terminal's modes, as the program finds them: put back when the
    // program ends without putting them back itself.
    haveModes_ = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &modes_) == 0;
    signals_ = ::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals_ < 0) {
      o_.say("cannot take signals: " + Reason(errno));
      return 1;
    }
    if (!MakeFolder() || !OpenLog()) return 1;
    PreviewBuild first = o_.build(data_);
    if (!first.built) {
      for (const std::string& m : first.messages) o_.say(m);
      o_.say(first.sourceBuilds ? "nothing to preview: the set cannot be written in " + TempFolder() +
                                      " (the folder for temporary files, $TMPDIR)"
                                : "nothing to preview: " + o_.source + " does not build");
      // Said already: a log of its own would say it again.
      End();
      return 1;
    }
    lastGood_ = TimeOfDay();
    Log(first.messages);
    Log({lastGood_ + " built " + o_.source});
    if (!Watch()) {
      End();
      return 1;
    }
    o_.say("previewing " + o_.source + "; the messages of each build go to " + logPath_);
    title_.Set("misadose preview: built " + lastGood_);
    if (!Start()) {
      End();
      return 1;
    }
    Loop();
    HandBackTerminal();
    End();
    const int sig = endSignal_ != 0 ? endSignal_ : WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
    if (sig != 0) EndWith(sig);
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 1;
  }

 private:
  bool MakeFolder() {
    RemoveLeftFolders();
    std::string pattern = TempFolder() + "/" + std::string(kFolderPrefix) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      o_.say("cannot make a folder in " + TempFolder() + ": " + Reason(errno));
      return false;
    }
    folder_ = pattern;
    data_ = folder_ + "/data";
    statusFile_ = folder_ + "/" + std::string(kStatusFile);
    // Whose it is, for a preview that finds it after this one was killed
    // outright, when nothing could remove it.
    const int fd = ::open((folder_ + "/" + std::string(kOwnerFile)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      WriteAll(fd, std::to_string(::getpid()) + "\n");
      ::close(fd);
    }
    return true;
  }

  // The folders of previews killed outright (SIGKILL) that are this
  // user's, named by a process that is gone.
  void RemoveLeftFolders() {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(TempFolder(), ec)) {
      const std::string name = e.path().filename().string();
      if (!name.starts_with(kFolderPrefix) || name.size() != kFolderPrefix.size() + 6) continue;
      struct stat st {};
      if (::lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
      std::ifstream owner(e.path() / std::string(kOwnerFile));
      long pid = 0;
      if (!(owner >> pid) || pid <= 0) continue;
      if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
      RemoveLeftLog(e.path() / std::string(kLogFile));
      std::error_code removed;
      fs::remove_all(e.path(), removed);
    }
  }

  // The log a dead preview made, named in its folder: only a file of this
  // user's, of a preview's log's name, in the folder for temporary files.
  static void RemoveLeftLog(const fs::path& named) {
    std::ifstream in(named);
    std::string log;
    if (!std::getline(in, log)) return;
    const fs::path path(log);
    const std::string name = path.filename().string();
    if (path.parent_path() != fs::path(TempFolder()) || !name.starts_with(kFolderPrefix) ||
        !name.ends_with(kLogSuffix)) {
      return;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return;
    ::unlink(path.c_str());
  }

  bool OpenLog() {
    if (!o_.log.empty()) {
      logPath_ = o_.log;
      log_ = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
    } else {
      std::string pattern = TempFolder() + "/misadose-preview-XXXXXX.log";
      log_ = ::mkostemps(pattern.data(), static_cast<int>(kLogSuffix.size()), O_CLOEXEC);
      logPath_ = pattern;
      madeLog_ = log_ >= 0;
      // Named in the folder, for the next preview should this one be killed.
      const int fd = madeLog_ ? ::open((folder_ + "/" + std::string(kLogFile)).c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                              : -1;
      if (fd >= 0) {
        WriteAll(fd, logPath_ + "\n");
        ::close(fd);
      }
    }
    if (log_ < 0) {
      o_.say("cannot open the log " + logPath_ + ": " + Reason(errno));
      RemoveFolder();
      return false;
    }
    return true;
  }

  void Log(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += Printable(l) + "\n";
    if (!text.empty()) WriteAll(log_, text);
  }

  // The folder the source lies in, and the folder of the file it links to
  // when it is a link: editors replace a file by renaming a new one over it.
  bool Watch() {
    inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_ < 0) {
      o_.say("cannot watch " + o_.source + ": " + Reason(errno));
      return false;
    }
    std::vector<fs::path> paths{fs::path(o_.source)};
    std::error_code ec;
    const fs::path real = fs::canonical(o_.source, ec);
    if (!ec && real != fs::absolute(o_.source, ec)) paths.push_back(real);
    for (const fs::path& p : paths) {
      const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
      const int wd = ::inotify_add_watch(inotify_, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR);
      if (wd < 0) {
        o_.say("cannot watch " + dir.string() + ": " + Reason(errno));
        return false;
      }
      watched_.emplace_back(wd, p.filename().string());
    }
    return true;
  }

  bool Start() {
    int failed[2];
    if (::pipe2(failed, O_CLOEXEC) != 0) {
      o_.say("cannot start " + o_.program + ": " + Reason(errno));
      return false;
    }
    ::setenv(kStatusVariable, statusFile_.c_str(), 1);
    std::string program = o_.program, dataArg = "--data";
    std::vector<char*> argv{program.data(), dataArg.data(), data_.data(), nullptr};
    const pid_t parent = ::getpid();
    child_ = ::fork();
    if (child_ < 0) {
      o_.say("cannot start " + o_.program + ": " + Reason(errno));
      return false;
    }
    if (child_ == 0) {
      // The program as it would be started from the shell, and ended if
      // the preview is killed before it.
      ::close(failed[0]);
      ::sigprocmask(SIG_SETMASK, &before_, nullptr);
      ::signal(SIGPIPE, SIG_DFL);
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(1);
      ::execvp(argv[0], argv.data());
      const int error = errno;
      (void)!::write(failed[1], &error, sizeof error);
      ::_exit(127);
    }
    ::close(failed[1]);
    int error = 0;
    ssize_t n;
    do {
      n = ::read(failed[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(failed[0]);
    if (n > 0) {
      ::waitpid(child_, nullptr, 0);
      o_.say("cannot start " + o_.program + ": " + Reason(error));
      return false;
    }
    return true;
  }

  void Loop() {
    constexpr steady_clock::time_point kNever = steady_clock::time_point::max();
    steady_clock::time_point firstChange = kNever;  // of a change not built yet
    steady_clock::time_point killAt = kNever;
    for (;;) {
      long timeout = -1;
      if (firstChange != kNever) timeout = kQuietMs;
      if (killAt != kNever) {
        const long left = std::max<long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(killAt - steady_clock::now()).count());
        timeout = timeout < 0 ? left : std::min(timeout, left);
      }
      pollfd fds[2] = {{signals_, POLLIN, 0}, {inotify_, POLLIN, 0}};
      const int ready = ::poll(fds, 2, static_cast<int>(timeout));
      if (ready < 0 && errno != EINTR) return;
      if (killAt != kNever && steady_clock::now() >= killAt) {
        ::kill(child_, SIGKILL);
        killAt = kNever;
      }
      if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
        if (TakeSignals() && killAt == kNever) killAt = steady_clock::now() + std::chrono::milliseconds(kEndWaitMs);
        if (ended_) return;
      }
      if (ready > 0 && (fds[1].revents & POLLIN) != 0 && TakeChanges() && firstChange == kNever) {
        firstChange = steady_clock::now();
      }
      // Built once the source has been quiet, or has changed for too long.
      if (firstChange != kNever && (ready == 0 || steady_clock::now() - firstChange >= kLongestWait)) {
        firstChange = kNever;
        Rebuild();
      }
    }
  }

  // True when an ending signal came.
  bool TakeSignals() {
    bool ending = false;
    signalfd_siginfo info{};
    while (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      const int sig = static_cast<int>(info.ssi_signo);
      if (sig == SIGCHLD) {
        Reap();
        continue;
      }
      // Ctrl-C, the quit key and a hangup come from the terminal to the program
      // as well: the program decides how it ends, and the preview ends as it
      // did.
      if (info.ssi_code == SI_KERNEL && (sig == SIGINT || sig == SIGQUIT || sig == SIGHUP)) continue;
      if (endSignal_ == 0) endSignal_ = sig;
      ::kill(child_, sig);
      ending = true;
    }
    return ending;
  }

  void Reap() {
    int status = 0;
    for (;;) {
      const pid_t r = ::waitpid(child_, &status, WNOHANG | WUNTRACED | WCONTINUED);
      if (r != child_) return;
      if (WIFCONTINUED(status)) continue;
      if (WIFSTOPPED(status)) {
        const int stop = WSTOPSIG(status);
        if (stop != SIGTSTP && stop != SIGTTIN && stop != SIGTTOU) {
          // Stopped alone (SIGSTOP): the preview waits for it to go on,
          // or to end, and stops with the whole job on Ctrl-Z meanwhile.
          continue;
        }
        // A stop of job control (Ctrl-Z, or a read of the terminal from
        // the background): the preview stops as well, so that the shell
        // takes the terminal back, and when it goes on (fg), so does the
        // program. Where no shell controls the job (an orphaned process
        // group), the stop is discarded and the program goes on at once.
        ::raise(SIGTSTP);
        ::kill(child_, SIGCONT);
        continue;
      }
      status_ = status;
      ended_ = true;
      return;
    }
  }

  // True when the source was written or replaced.
  bool TakeChanges() {
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string_view name = e->len > 0 ? std::string_view(e->name) : std::string_view();
        for (const auto& [wd, file] : watched_) {
          if (e->wd == wd && name == file) changed = true;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return changed;
  }

  void Rebuild() {
    PreviewBuild b = o_.build(data_);
    const std::string now = TimeOfDay();
    Log(b.messages);
    if (b.built) {
      lastGood_ = now;
      Log({now + " built " + o_.source});
      title_.Set("misadose preview: built " + now);
      ::unlink(statusFile_.c_str());
      return;
    }
    ShowOnBottomRow(FailedSaveLine(o_.source, b.messages, lastGood_));
    ++failures_;
    Log({now + " " + (b.sourceBuilds ? "the set cannot be written in " + TempFolder() : o_.source + " does not build") +
         "; the preview shows the set built at " + lastGood_});
    title_.Set("misadose preview: errors at " + now + " (see " + logPath_ + "); showing " + lastGood_);
  }

  // A program ended without putting the terminal back (killed by SIGKILL,
  // or a signal it does not take): its modes as they were before it,
  // the normal screen, the cursor shown, the mouse and pasting off.
  void HandBackTerminal() {
    if (!haveModes_) return;
    struct termios now {};
    if (::tcgetattr(STDIN_FILENO, &now) != 0) return;
    if (now.c_lflag == modes_.c_lflag && now.c_iflag == modes_.c_iflag && now.c_oflag == modes_.c_oflag) return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes_);
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    const char* term = std::getenv("TERM");
    if (::isatty(STDOUT_FILENO) != 1 || term == nullptr || std::string_view(term) == "dumb") return;
    WriteAll(STDOUT_FILENO,
             "\x1b[0m\x1b[?1000l\x1b[?1002l\x1b[?1006l\x1b[?2004l\x1b[?1l\x1b>\x1b[?1049l\x1b[?25h\r\n");
  }

  // Rewrites the status file whole, so that the program never reads half
  // of a line.
  void ShowOnBottomRow(const std::string& line) const {
    const std::string next = statusFile_ + ".new";
    const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return;
    const bool written = WriteAll(fd, line + "\n") == 0;
    ::close(fd);
    if (!written || ::rename(next.c_str(), statusFile_.c_str()) != 0) ::unlink(next.c_str());
  }

  void RemoveFolder() {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
    folder_.clear();
  }

  void End() {
    RemoveFolder();
    title_.Restore();
    if (madeLog_ && failures_ == 0) {
      ::unlink(logPath_.c_str());
    } else if (failures_ > 0) {
      o_.say("the messages of the builds that failed are in " + logPath_);
    }
  }

  // Ends the tool with the signal that ended the program, or that it was
  // sent, so that the exit status tells.
  [[noreturn]] static void EndWith(int sig) {
    ::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
  }

  const PreviewOptions& o_;
  Title title_;
  std::string folder_, data_, statusFile_, logPath_;
  int log_ = -1;
  bool madeLog_ = false;
  int inotify_ = -1;
  std::vector<std::pair<int, std::string>> watched_;
  int signals_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  int status_ = 0;
  int endSignal_ = 0;
  int failures_ = 0;
  std::string lastGood_;
  sigset_t before_{};  // the signal mask the program starts with
  struct termios modes_ {};
  bool haveModes_ = false;
};

}  // namespace

std::string FailedSaveLine(const std::string& source, const std::vector<std::string>& messages,
                           const std::string& shownSince) {
  std::string first = messages.empty() ? source + ": does not build" : messages.front();
  constexpr std::string_view kTool = "misadose-data: ";
  if (first.starts_with(kTool)) first.erase(0, kTool.size());
  const std::string name = fs::path(source).filename().string();
  if (first.starts_with(source + ":")) first = name + first.substr(source.size());
  const std::string tail = "; showing the set built at " + shownSince;
  std::string line;
  for (std::size_t at = 0; at < first.size();) {
    const cp437::Decoded d = cp437::DecodeUtf8(first, at);
    const std::size_t n = d.length == 0 ? 1 : d.length;
    const std::optional<std::string> one = cp437::FromUtf8(std::string_view(first).substr(at, n));
    line += one && one->size() == 1 && static_cast<unsigned char>((*one)[0]) >= 0x20 ? *one : "?";
    at += n;
  }
  if (line.size() + tail.size() > kStatusWidth) line = line.substr(0, kStatusWidth - tail.size() - 3) + "...";
  return line + tail;
}

int RunPreview(const PreviewOptions& options) { return Preview(options).Run(); }

std::string ProgramBesideTool() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path beside = self.parent_path() / "misadose";
    if (::access(beside.c_str(), X_OK) == 0) return beside.string();
  }
  return "misadose";
}

}  // namespace misadose::data
