/*
 * Runs a child on a fresh pty, feeds what it writes to libvterm, and sends keys and the emulator's
 * replies back through the master side. The Wait methods all go through Pump, which polls, drains
 * the descriptors in ReadAvailable and collects the exit status in ReapIfEnded. ReadAvailable and
 * WriteToMaster can call each other: output may call for answers, and a write that cannot proceed
 * takes output meanwhile. Screen queries read the emulator's state, so they show what has been
 * pumped so far, not what the child has written since. RunWithoutTerminal shares the environment
 * and exec helpers but uses plain pipes and its own poll loop.
 */
#include "tests/support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>

extern char** environ;

namespace misadose::testing {

namespace {

// Call it directly after the failing call: the text comes from errno, which a later call may
// overwrite.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// F_SETFD and F_SETFL replace the whole set of flags, so both helpers read the old ones first and
// add a single bit.
void SetCloexec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }
void SetNonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Gives -1 where the headers or the running kernel lack pidfd_open; callers then look for the
// child's end at least every 10 ms instead.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  long fd = ::syscall(SYS_pidfd_open, pid, 0);
  return fd < 0 ? -1 : static_cast<int>(fd);
#else
  (void)pid;
  return -1;
#endif
}

ExitStatus FromWaitStatus(int status) {
  if (WIFEXITED(status)) return Exited(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return KilledBy(WTERMSIG(status));
  // Neither case gives exited false with signal 0, which is no real signal.
  return ExitStatus{};
}

// The child's environment: a few variables passed through, the terminal
// defaults, then the test's changes.
std::vector<std::string> BuildEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  // Later layers overwrite earlier ones. The values are optional so that a change to nullopt can
  // mask a default: TERM set to nullopt stays in the map without a value and is skipped when the
  // list is built.
  std::map<std::string, std::optional<std::string>> env;
  for (const char* name : {"PATH", "HOME", "TZ", "TERMINFO", "TERMINFO_DIRS", "ASAN_OPTIONS", "UBSAN_OPTIONS",
                           "LSAN_OPTIONS"}) {
    // The value is copied into the map. A variable that is set but empty is passed on as "NAME=",
    // not dropped.
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  if (!env.contains("PATH")) env["PATH"] = "/usr/local/bin:/usr/bin:/bin";
  env["TERM"] = "xterm-256color";
  env["LANG"] = "C.UTF-8";
  env["LC_ALL"] = "C.UTF-8";
  for (const auto& [name, value] : changes) env[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : env) {
    if (value) out.push_back(name + "=" + *value);
  }
  return out;
}

// The result points into `strings`, which must stay alive and unchanged until execve. The closing
// null is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// In the child, between fork and exec: only async-signal-safe calls.
void ResetSignals() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  // execve itself resets handled signals, but ignored ones stay ignored and the mask is kept, so
  // both would otherwise pass from the test process to the program. SIGKILL and SIGSTOP cannot be
  // changed.
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Tests end programs with signals that dump core by default.
void NoCoreDumps() {
  // Zero-initialised, so the soft and the hard limit are both 0.
  struct rlimit none {};
  ::setrlimit(RLIMIT_CORE, &none);
}

// Uses _exit so that the child runs no exit handlers and flushes no stdio buffers inherited from
// the test process. The message goes to whatever standard error has been redirected to by then.
[[noreturn]] void DieInChild(std::string_view message, int code) {
  ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
  (void)ignored;
  ::_exit(code);
}

// There is no PATH search: `program` must be a path, and a relative one is resolved against the
// child's current folder, which Spawn changes to workDir first.
[[noreturn]] void ExecOrDie(const char* program, char* const* argv, char* const* envp) {
  ::execve(program, argv, envp);
  // Reached only when execve fails, as it does not return otherwise.
  DieInChild("pty harness: cannot start the program\n", 127);
}

Colour ToColour(const VTermColor& c, bool foreground) {
  Colour out;
  // Tested first because libvterm marks a default colour with a flag beside a concrete value; the
  // tests below would report it as an ordinary indexed or RGB colour.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return out;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    out.kind = Colour::Kind::Indexed;
    out.index = c.indexed.idx;
  } else {
    out.kind = Colour::Kind::Rgb;
    out.red = c.rgb.red;
    out.green = c.rgb.green;
    out.blue = c.rgb.blue;
  }
  return out;
}

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  // Clamped to 0..1'000'000 so that it fits poll's int. Fractions are cut off: 0.4 ms left gives
  // 0, which RunWithoutTerminal takes as the deadline reached.
  return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1'000'000));
}

// The libvterm at hand gets REP (CSI n b, repeat the last character) wrong
// when the repeat reaches the right margin: the character written after it
// lands one column too far, at the start of the next row. curses uses REP
// for runs of ASCII characters, so the harness writes the repeats out before
// the emulator sees them. Sequences may be split across reads.
class RepeatExpander {
 public:
  // With `clearInDefault`, a clear of the whole screen is in the default
  // background, the background set before it kept for what follows.
  explicit RepeatExpander(bool clearInDefault = false) : clearInDefault_(clearInDefault) {}

  // Appends to `out` what the emulator should get for `in`.
  void Feed(std::string_view in, std::string& out) {
    // Made unsigned so that bytes from 0x80 up compare as large values. The state lives in the
    // members, so a sequence or character may go on in the next call.
    for (char ch : in) Step(static_cast<unsigned char>(ch), out);
  }

 private:
  enum class State { Ground, Escape, Csi, Designate, String, StringEscape };

  // Ground bytes pass through at once, while an escape sequence is gathered in pending_ and passed
  // on whole, so that a REP can be replaced before any of it reaches the emulator.
  void Step(unsigned char b, std::string& out) {
    switch (state_) {
      case State::Ground:
        if (b == 0x1B) {
          state_ = State::Escape;
          pending_.assign(1, '\x1b');
          return;
        }
        out += static_cast<char>(b);
        if (b >= 0x20 && b < 0x7F) {
          // Control bytes do not come here, so a newline or carriage return leaves the character
          // to repeat as it was.
          last_.assign(1, static_cast<char>(b));
        } else if (b >= 0xC0) {
          building_.assign(1, static_cast<char>(b));
        } else if (b >= 0x80 && !building_.empty()) {
          building_ += static_cast<char>(b);
          // last_ changes only when the character is complete. For C3 A9 the lead byte gives
          // length 2, reached when A9 arrives, and a following REP then repeats both bytes.
          if (Utf8Length(static_cast<unsigned char>(building_[0])) == building_.size()) {
            last_ = building_;
            building_.clear();
          }
        }
        return;
      case State::Escape:
        pending_ += static_cast<char>(b);
        if (b == '[') {
          state_ = State::Csi;
        } else if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') {
          // OSC, DCS, APC, PM and SOS carry a payload of any length up to BEL or ESC backslash.
          // Its bytes are not printed, so they must not end up in last_.
          state_ = State::String;
        } else if (b == '(' || b == ')' || b == '*' || b == '+' || b == '#' || b == '%') {
          state_ = State::Designate;
        } else {
          Flush(out);
        }
        return;
      case State::Designate:
        pending_ += static_cast<char>(b);
        Flush(out);
        return;
      case State::String:
        pending_ += static_cast<char>(b);
        if (b == 0x07) Flush(out);
        if (b == 0x1B) state_ = State::StringEscape;
        return;
      case State::StringEscape:
        pending_ += static_cast<char>(b);
        if (b == '\\') {
          Flush(out);
        } else {
          // An ESC without a backslash after it does not end the string here, so gathering goes
          // on.
          state_ = State::String;
        }
        return;
      case State::Csi:
        pending_ += static_cast<char>(b);
        // Parameter and intermediate bytes lie below 0x40; the first byte in 0x40..0x7E is the
        // final one and ends the sequence.
        if (b < 0x40 || b > 0x7E) return;
        // Searching from index 2 skips "ESC [". The first non-digit must be the final b itself, so
        // forms with other parameters pass unchanged. For "ESC [ 5 b" it is at index 3, the last,
        // and "5" is cut out below.
        if (b == 'b' && !last_.empty() && pending_.find_first_not_of("0123456789", 2) == pending_.size() - 1) {
          std::string digits = pending_.substr(2, pending_.size() - 3);
          long n = digits.empty() ? 1 : std::strtol(digits.c_str(), nullptr, 10);
          // A missing or zero count means one repeat. The cap in the loop below bounds the output
          // for a huge count.
          if (n < 1) n = 1;
          for (long i = 0; i < n && i < 100'000; ++i) out += last_;
          pending_.clear();
          state_ = State::Ground;
          return;
        }
        // Must run before Flush, which empties the pending_ it parses.
        if (clearInDefault_ && b == 'm') TrackBackground();
        if (clearInDefault_ && pending_ == "\x1b[2J") {
          // After "ESC [ 44 m" this becomes "ESC [ 49 m", the clear, then "ESC [ 44 m" again. With
          // a default background nothing follows the clear. Only this exact sequence is rewritten;
          // other erase forms pass as they are.
          pending_ = "\x1b[49m\x1b[2J" + background_;
        }
        Flush(out);
        return;
    }
  }

  void Flush(std::string& out) {
    out += pending_;
    pending_.clear();
    state_ = State::Ground;
  }

  // Expects a lead byte of 0xC0 or more, the only kind Step puts first in building_.
  static std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
  }

  // Keeps, from an SGR sequence, the background it sets, as the SGR that
  // sets it again.
  void TrackBackground() {
    std::vector<int> ps;
    std::string_view body(pending_);
    // Drops "ESC [" and the final m: the 7 bytes of "ESC [ 0 ; 4 4 m" leave "0;44", giving the
    // parameters 0 and 44.
    body = body.substr(2, body.size() - 3);
    // Private markers, intermediates and colon-separated parameters are not parsed; such a
    // sequence leaves background_ alone.
    if (body.find_first_not_of("0123456789;") != std::string_view::npos) return;
    int v = 0;
    bool any = false;
    for (char c : body) {
      if (c == ';') {
        ps.push_back(any ? v : 0);
        v = 0;
        any = false;
      } else {
        v = v * 10 + (c - '0');
        any = true;
      }
    }
    // The last parameter has no semicolon after it. For "ESC [ m" this adds the single 0 that
    // resets the background.
    ps.push_back(any ? v : 0);
    for (std::size_t i = 0; i < ps.size(); ++i) {
      const int p = ps[i];
      if (p == 0 || p == 49) {
        background_.clear();
      } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
        background_ = "\x1b[" + std::to_string(p) + "m";
      } else if ((p == 38 || p == 48) && i + 1 < ps.size()) {
        // Steps over the operands so that they are not read as codes of their own: in 38;5;44 the
        // 44 is a palette index for the foreground, not a blue background. The form with 5 has two
        // more parameters, the RGB form four.
        const std::size_t skip = ps[i + 1] == 5 ? 2 : 4;
        if (p == 48 && ps[i + 1] == 5 && i + 2 < ps.size()) background_ = "\x1b[48;5;" + std::to_string(ps[i + 2]) + "m";
        i += skip;
      }
    }
  }

  bool clearInDefault_ = false;
  std::string background_;  // the SGR of the background set, empty for the default
  State state_ = State::Ground;
  std::string pending_;   // an escape sequence not yet complete
  std::string last_;      // the last graphic character, as its bytes
  std::string building_;  // a UTF-8 character not yet complete
};

}  // namespace

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Each further byte carries six bits. For U+00E9 the top bits are 3, giving C3, and the low
    // six are 0x29, giving A9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string InstalledProgram(std::string_view name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + std::string(name);
    // The first folder with a match wins, so a copy in /usr/bin hides one in /usr/local/bin.
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

std::string MisadoseBinary() {
  // The environment variable takes precedence over the path compiled in; set but empty, it still
  // counts as set.
  if (const char* path = std::getenv("MISADOSE_BINARY")) return path;
  return MISADOSE_BINARY_PATH;
}

void PrintTo(const ExitStatus& s, std::ostream* os) { *os << Describe(s); }

ExitStatus Exited(int code) { return ExitStatus{true, code, 0}; }
ExitStatus KilledBy(int signal) { return ExitStatus{false, 0, signal}; }
std::string Describe(const ExitStatus& s) {
  return s.exited ? "exit code " + std::to_string(s.code) : "killed by signal " + std::to_string(s.signal);
}

// The emulator and the state its callbacks keep. libvterm holds a pointer to
// `callbacks`, so it lives exactly as long as the screen.
struct PtyTerminal::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermScreenCallbacks callbacks{};
  bool cursorVisible = true;
  bool altScreen = false;

  // OnOutput only appends here while libvterm is running; FlushEmulatorAnswers does the sending
  // afterwards, so no callback ever writes to the pty.
  std::string answers;  // bytes the emulator wants sent to the program
  RepeatExpander expander;
  // A member rather than a local so that its capacity can be reused from one read to the next.
  std::string expanded;

  void Input(std::string_view bytes) {
    expanded.clear();
    expander.Feed(bytes, expanded);
    vterm_input_write(vt, expanded.data(), expanded.size());
  }

  Emulator(int rows, int cols, bool clearInDefault) : expander(clearInDefault) {
    vt = vterm_new(rows, cols);
    if (vt == nullptr) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vt, 1);
    // libvterm keeps `this` for its callbacks, so the object must stay at one address; hence the
    // deleted copies.
    vterm_output_set_callback(vt, &Emulator::OnOutput, this);
    screen = vterm_obtain_screen(vt);
    callbacks.settermprop = &Emulator::OnTermProp;
    vterm_screen_set_callbacks(screen, &callbacks, this);
    // Without this libvterm has no second buffer and refuses the switch to the alternate screen.
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
  }
  // Frees the screen as well, since it belongs to the VTerm.
  ~Emulator() { vterm_free(vt); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  static void OnOutput(const char* s, std::size_t len, void* user) {
    static_cast<Emulator*>(user)->answers.append(s, len);
  }
  static int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = val->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen = val->boolean != 0;
    // Returns 1 for the ignored properties too, because libvterm takes 0 as a refusal and does not
    // store the new value.
    return 1;
  }

  VTermScreenCell CellAt(int row, int col) const {
    // Zeroed first, so a position outside the screen, which libvterm does not fill in, reads as an
    // empty cell.
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
    return cell;
  }
};

PtyTerminal::PtyTerminal(PtyOptions options)
    : emulator_(std::make_unique<Emulator>(options.rows, options.cols, options.clearInDefaultColours)), rows_(options.rows), cols_(options.cols) {
  Spawn(options);
}

PtyTerminal::~PtyTerminal() {
  // Once exitStatus_ is set the child has been reaped, and its pid may already belong to another
  // process. Signal makes the same check.
  if (pid_ > 0 && !exitStatus_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Waits for the killed child so that no zombie is left behind, trying again when a signal
    // interrupts the wait.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (int fd : {master_, slave_, stderrPipe_, pidFd_}) {
    if (fd >= 0) ::close(fd);
  }
}

void PtyTerminal::Spawn(const PtyOptions& options) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  // The size is given at opening, so the program finds the right one at its first query.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) Fail("openpty");
  // The program should see only descriptors 0 to 2; the copies dup2 makes for those do not inherit
  // the close-on-exec flag.
  SetCloexec(master_);
  SetCloexec(slave_);
  // Only the master: ReadAvailable reads until nothing is left. The non-blocking flag belongs to
  // the open file description, which dup2 shares, so on slave_ it would change the program's
  // standard input too.
  SetNonblocking(master_);
  ::tcgetattr(slave_, &initialModes_);

  // Strings and pointer lists are built before the fork because allocating between fork and exec
  // is not async-signal-safe.
  std::vector<std::string> argStrings{options.program};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<std::string> envStrings = BuildEnvironment(options.env);
  std::vector<char*> argv = Pointers(argStrings);
  std::vector<char*> envp = Pointers(envStrings);

  int errPipe[2] = {-1, -1};
  if (options.stderrToPipe && ::pipe2(errPipe, O_CLOEXEC) != 0) Fail("pipe2");
  int nullFd = -1;
  if (options.stdinFromNull && (nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0) Fail("open /dev/null");
  const char* workDir = options.workDir.c_str();

  spawnTime_ = Clock::now();
  // Starting from the spawn time lets WaitQuiet measure silence even when the program has written
  // nothing yet.
  lastOutputAt_ = spawnTime_;
  pid_ = ::fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // The steps of forkpty's login_tty, with standard input and error
    // optionally elsewhere.
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(nullFd >= 0 ? nullFd : slave_, STDIN_FILENO);
    ::dup2(slave_, STDOUT_FILENO);
    ::dup2(errPipe[1] >= 0 ? errPipe[1] : slave_, STDERR_FILENO);
    ResetSignals();
    NoCoreDumps();
    // Comes after the redirections so that the message reaches the standard error the test asked
    // for.
    if (::chdir(workDir) != 0) DieInChild("pty harness: cannot enter the working folder\n", 126);
    ExecOrDie(argv[0], argv.data(), envp.data());
  }
  // The parent must give up its write end, or ReadAvailable would never see the end of the pipe.
  if (errPipe[1] >= 0) ::close(errPipe[1]);
  if (nullFd >= 0) ::close(nullFd);
  stderrPipe_ = errPipe[0];
  if (stderrPipe_ >= 0) SetNonblocking(stderrPipe_);
  // A child that has already ended can still be opened here, as its pid stays taken until
  // ReapIfEnded waits for it.
  pidFd_ = OpenPidFd(pid_);
}

void PtyTerminal::WriteToMaster(std::string_view bytes) {
  if (master_ < 0) return;  // hung up
  if (bytes.empty()) return;
  SpaceAfterEsc();
  lastSentEsc_ = bytes.back() == '\x1b';
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      // The master is non-blocking, so a write may take only part of the bytes; the rest goes in
      // the next round.
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) Fail("write to pty");
    // The program is not reading: keep taking its output so that neither
    // side blocks the other.
    struct pollfd pfd {master_, POLLIN | POLLOUT, 0};
    ::poll(&pfd, 1, 100);
    if (pfd.revents & POLLIN) ReadAvailable();
  }
}

void PtyTerminal::FlushEmulatorAnswers() {
  while (!emulator_->answers.empty()) {
    std::string pending;
    // Emptied before writing, because WriteToMaster may read more output and so queue new answers;
    // the loop sends those next.
    pending.swap(emulator_->answers);
    WriteToMaster(pending);
  }
}

// A person never presses two keys within a few milliseconds of each other,
// and the program takes ESC with a character that comes with it as one Alt
// chord. So after ESC, the next keys wait until the program has read it,
// and a little more: ESC then x stays two keys under load.
void PtyTerminal::SpaceAfterEsc() {
  if (!lastSentEsc_ || master_ < 0) return;
  // Cleared before pumping: Pump can send emulator answers through WriteToMaster, which calls this
  // method again and must then return at once.
  lastSentEsc_ = false;
  // The limit keeps a program that never reads its input from holding up the test for good.
  const Clock::time_point until = Clock::now() + milliseconds(2000);
  while (UnreadInput() > 0 && !exitStatus_ && Clock::now() < until) Pump(milliseconds(2));
  PumpFor(kAfterEsc);
}

void PtyTerminal::Send(std::string_view bytes) { WriteToMaster(bytes); }

void PtyTerminal::Send(Key key) {
  VTermKey k = VTERM_KEY_NONE;
  switch (key) {
    case Key::Up: k = VTERM_KEY_UP; break;
    case Key::Down: k = VTERM_KEY_DOWN; break;
    case Key::Left: k = VTERM_KEY_LEFT; break;
    case Key::Right: k = VTERM_KEY_RIGHT; break;
    case Key::Home: k = VTERM_KEY_HOME; break;
    case Key::End: k = VTERM_KEY_END; break;
    case Key::PageUp: k = VTERM_KEY_PAGEUP; break;
    case Key::PageDown: k = VTERM_KEY_PAGEDOWN; break;
    case Key::Enter: k = VTERM_KEY_ENTER; break;
    case Key::Esc: k = VTERM_KEY_ESCAPE; break;
    case Key::F1: k = static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)); break;
    case Key::F3: k = static_cast<VTermKey>(VTERM_KEY_FUNCTION(3)); break;
  }
  // libvterm delivers the bytes through OnOutput, and the flush below sends them. Up becomes ESC [
  // A, or ESC O A once the program has switched to application cursor keys.
  vterm_keyboard_key(emulator_->vt, k, VTERM_MOD_NONE);
  FlushEmulatorAnswers();
}

void PtyTerminal::Paste(std::string_view text) {
  vterm_keyboard_start_paste(emulator_->vt);
  // The text bypasses `answers`, so the opening marker has to be sent before it. Without bracketed
  // paste libvterm queues no marker and this sends nothing.
  FlushEmulatorAnswers();
  WriteToMaster(text);
  vterm_keyboard_end_paste(emulator_->vt);
  FlushEmulatorAnswers();
}

// libvterm (0.1.4) reports the mouse even when the program never asked for
// it, as no terminal does: the harness sends nothing then.
void PtyTerminal::Click(int row, int col) {
  if (!MouseReported()) return;
  // Button events carry no position of their own; libvterm reports them where the last move left
  // the pointer.
  vterm_mouse_move(emulator_->vt, row, col, VTERM_MOD_NONE);
  vterm_mouse_button(emulator_->vt, 1, true, VTERM_MOD_NONE);
  vterm_mouse_button(emulator_->vt, 1, false, VTERM_MOD_NONE);
  FlushEmulatorAnswers();
}

void PtyTerminal::Wheel(int row, int col, bool up) {
  if (!MouseReported()) return;
  vterm_mouse_move(emulator_->vt, row, col, VTERM_MOD_NONE);
  // Buttons 4 and 5 are wheel up and wheel down. A notch is a press alone, with no release.
  vterm_mouse_button(emulator_->vt, up ? 4 : 5, true, VTERM_MOD_NONE);
  FlushEmulatorAnswers();
}

void PtyTerminal::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  // Output written for the old size but not yet pumped will be laid out at the new one.
  vterm_set_size(emulator_->vt, rows, cols);
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
}

void PtyTerminal::Hangup() {
  if (master_ < 0) return;
  ::close(master_);
  // The read and write loops stop on -1, and poll ignores a negative descriptor, so Pump still
  // works after a hangup.
  master_ = -1;
}

void PtyTerminal::Signal(int sig) {
  if (!exitStatus_) ::kill(pid_, sig);
}

std::size_t PtyTerminal::ReadAvailable() {
  std::size_t total = 0;
  char buffer[65536];
  while (master_ >= 0) {
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    // Normally EAGAIN, with the queue empty. As slave_ stays open, the child's end does not show
    // up as end of file here; ReapIfEnded detects it.
    if (n <= 0) break;
    auto len = static_cast<std::size_t>(n);
    Clock::time_point now = Clock::now();
    // The time is when the bytes were read, not when the program wrote them, so BytesBetween is
    // only as fine as the pumping.
    chunks_.push_back(Chunk{now, len});
    bytesWritten_ += len;
    lastOutputAt_ = now;
    raw_.append(buffer, len);
    emulator_->Input(std::string_view(buffer, len));
    total += len;
  }
  FlushEmulatorAnswers();
  if (stderrPipe_ >= 0) {
    for (;;) {
      ssize_t n = ::read(stderrPipe_, buffer, sizeof buffer);
      if (n <= 0) {
        // 0 means all write ends are closed. The pipe would then be ready at every poll, so it is
        // dropped; an error such as EAGAIN leaves it open for later.
        if (n == 0) {
          ::close(stderrPipe_);
          stderrPipe_ = -1;
        }
        break;
      }
      stderr_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  return total;
}

void PtyTerminal::ReapIfEnded() {
  // A child can be waited for only once, so nothing more is asked after its status is stored.
  if (exitStatus_ || pid_ <= 0) return;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) exitStatus_ = FromWaitStatus(status);
}

std::size_t PtyTerminal::Pump(milliseconds timeout) {
  struct pollfd fds[3];
  nfds_t n = 0;
  fds[n++] = {master_, POLLIN, 0};
  if (stderrPipe_ >= 0) fds[n++] = {stderrPipe_, POLLIN, 0};
  // Left out after the end: a pidfd of an ended process stays readable and would make every poll
  // return at once.
  if (pidFd_ >= 0 && !exitStatus_) fds[n++] = {pidFd_, POLLIN, 0};
  int wait = static_cast<int>(timeout.count());
  // Without a pidfd the end of the child is noticed by looking often.
  if (pidFd_ < 0 && !exitStatus_) wait = std::min(wait, 10);
  // With the child gone, only queued output or that of its descendants can still come, so a long
  // wait gains little.
  if (exitStatus_ && n == 1) wait = std::min(wait, 10);
  ::poll(fds, n, wait);
  std::size_t got = ReadAvailable();
  ReapIfEnded();
  if (exitStatus_) got += ReadAvailable();  // what it wrote just before it ended
  return got;
}

bool PtyTerminal::WaitFor(const std::function<bool(const PtyTerminal&)>& pred, milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so even a zero timeout checks the screen once.
    if (pred(*this)) return true;
    if (Clock::now() >= deadline) return false;
    // Taken before Pump, so the round that first sees the end is followed by another. Waiting
    // stops early only when a pump begun after the end brings nothing.
    bool ended = exitStatus_.has_value();
    std::size_t got = Pump(milliseconds(std::min(RemainingMs(deadline), 100)));
    if (ended && got == 0) return pred(*this);
  }
}

bool PtyTerminal::WaitForText(int row, int col, std::string_view text, milliseconds timeout) {
  // Text is compared cell by cell, so count code points, not bytes.
  int width = 0;
  // Bytes of the form 10xxxxxx continue a character, so "é" (C3 A9) counts as 1.
  for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return WaitFor([&](const PtyTerminal& t) { return t.Text(row, col, width) == text; }, timeout);
}

bool PtyTerminal::WaitForTextAnywhere(std::string_view text, milliseconds timeout) {
  // Rows are joined with newlines, so text that wraps at the right margin is not found.
  return WaitFor([&](const PtyTerminal& t) { return t.ScreenText().find(text) != std::string::npos; }, timeout);
}

bool PtyTerminal::WaitQuiet(milliseconds quiet, milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // Computed anew each round, since Pump moves lastOutputAt_ whenever output comes.
    Clock::time_point quietUntil = lastOutputAt_ + quiet;
    Clock::time_point now = Clock::now();
    if (now >= quietUntil) return true;
    if (now >= deadline) return false;
    // The cast cuts off fractions; the extra millisecond makes 4.6 ms left a wait of 5 and keeps
    // the last part of one from becoming a busy loop.
    Pump(std::chrono::duration_cast<milliseconds>(std::min(quietUntil, deadline) - now) + milliseconds(1));
  }
}

std::optional<ExitStatus> PtyTerminal::WaitExit(milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    ReapIfEnded();
    if (exitStatus_) {
      // Takes what was still queued, so that the screen and Stderr hold the final output on
      // return.
      ReadAvailable();
      return exitStatus_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    Pump(milliseconds(std::min(RemainingMs(deadline), 100)));
  }
}

void PtyTerminal::PumpFor(milliseconds duration) {
  Clock::time_point deadline = Clock::now() + duration;
  while (Clock::now() < deadline) Pump(milliseconds(RemainingMs(deadline)));
}

std::string PtyTerminal::Text(int row, int col, int width) const {
  std::string out;
  // Cut at the right margin: with 80 columns, 10 cells from column 78 give only 78 and 79.
  int end = std::min(col + width, cols_);
  for (int c = col; c < end; ++c) {
    VTermScreenCell cell = emulator_->CellAt(row, c);
    if (cell.chars[0] == 0) {
      out += ' ';
      continue;
    }
    // Combining characters share the cell of their base character, so one cell may hold several
    // code points.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(out, cell.chars[i]);
    // A wide character also covers the next cell, which must not be added as text. For width 2
    // this adds 1 to the loop's own step.
    if (cell.width > 1) c += cell.width - 1;
  }
  return out;
}

std::string PtyTerminal::Row(int row) const { return Text(row, 0, cols_); }

std::string PtyTerminal::ScreenText() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) {
    if (r > 0) out += '\n';
    out += Row(r);
  }
  return out;
}

std::string PtyTerminal::Dump() const {
  std::string out = "screen " + std::to_string(rows_) + "x" + std::to_string(cols_) +
                    (AltScreen() ? ", alternate screen" : ", main screen") +
                    (CursorVisible() ? ", cursor shown" : ", cursor hidden") + ":\n";
  for (int r = 0; r < rows_; ++r) {
    if (r < 10) out += ' ';
    out += std::to_string(r) + "|";
    out += Row(r);
    out += "|\n";
  }
  return out;
}

CellStyle PtyTerminal::StyleAt(int row, int col) const {
  VTermScreenCell cell = emulator_->CellAt(row, col);
  CellStyle s;
  s.fg = ToColour(cell.fg, true);
  s.bg = ToColour(cell.bg, false);
  s.bold = cell.attrs.bold != 0;
  s.reverse = cell.attrs.reverse != 0;
  s.blink = cell.attrs.blink != 0;
  return s;
}

bool PtyTerminal::CursorVisible() const { return emulator_->cursorVisible; }
bool PtyTerminal::AltScreen() const { return emulator_->altScreen; }
// Read from what the program wrote, as libvterm 0.1.4 takes only the first
// mode of a DECSET or DECRST with several (curses sends "ESC [ ? 1006 ;
// 1000 h").
bool PtyTerminal::MouseReported() const {
  bool on = false;
  // Goes through the output from the start, so the latest request decides.
  for (std::size_t at = raw_.find("\x1b[?"); at != std::string::npos; at = raw_.find("\x1b[?", at + 3)) {
    const std::size_t end = raw_.find_first_not_of("0123456789;", at + 3);
    // Skips sequences not yet complete and those that neither set nor reset a mode.
    if (end == std::string::npos || (raw_[end] != 'h' && raw_[end] != 'l')) continue;
    // The added semicolons allow whole-number matches: "1006;1000" becomes ";1006;1000;", which
    // contains ";1000;", while a mode 10001 would not match. 1006 alone only chooses the encoding
    // and does not count as reporting.
    const std::string modes = ";" + raw_.substr(at + 3, end - at - 3) + ";";
    for (const char* mode : {";1000;", ";1002;", ";1003;"}) {
      if (modes.find(mode) != std::string::npos) on = raw_[end] == 'h';
    }
  }
  return on;
}

std::size_t PtyTerminal::UnreadInput() const {
  int n = 0;
  // Asked of the slave side, where the program reads. In canonical mode Linux counts only
  // completed lines.
  if (::ioctl(slave_, FIONREAD, &n) != 0) Fail("FIONREAD");
  return static_cast<std::size_t>(n);
}

struct termios PtyTerminal::Modes() const {
  struct termios t {};
  if (::tcgetattr(slave_, &t) != 0) Fail("tcgetattr");
  return t;
}

std::uint64_t PtyTerminal::BytesBetween(Clock::time_point from, Clock::time_point to) const {
  std::uint64_t sum = 0;
  for (const Chunk& c : chunks_) {
    // The half-open range lets adjoining intervals count each chunk once.
    if (c.at >= from && c.at < to) sum += c.bytes;
  }
  return sum;
}

CapturedRun RunWithoutTerminal(const std::vector<std::string>& args, milliseconds timeout,
                               const std::map<std::string, std::optional<std::string>>& env,
                               const std::string& program) {
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<std::string> envStrings = BuildEnvironment(env);
  std::vector<char*> argv = Pointers(argStrings);
  std::vector<char*> envp = Pointers(envStrings);
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) Fail("pipe2");
  int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nullFd < 0) Fail("open /dev/null");

  pid_t pid = ::fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    ::setsid();  // no controlling terminal at all
    ::dup2(nullFd, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ResetSignals();
    ExecOrDie(argv[0], argv.data(), envp.data());
  }
  ::close(out[1]);
  ::close(err[1]);
  ::close(nullFd);

  CapturedRun run;
  Clock::time_point deadline = Clock::now() + timeout;
  int fds[2] = {out[0], err[0]};
  std::string* sinks[2] = {&run.out, &run.err};
  // Both pipes are drained together, so a child that fills one cannot stall while the other is
  // being waited on.
  while (fds[0] >= 0 || fds[1] >= 0) {
    struct pollfd pfd[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    int left = RemainingMs(deadline);
    if (left == 0) {
      run.timedOut = true;
      break;
    }
    // A timeout or an interrupted poll goes back to the deadline check above.
    if (::poll(pfd, 2, left) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe is reported as POLLHUP even though only POLLIN was asked for; the read then
      // returns 0 and the descriptor is retired.
      if (fds[i] < 0 || pfd[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i]);
        fds[i] = -1;
      }
    }
  }
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  // The output has ended; the child may still run (or have let go of its
  // output and gone on), so its end too is awaited only until the deadline.
  int status = 0;
  int pidFd = OpenPidFd(pid);
  for (;;) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR) || run.timedOut) break;
    int left = RemainingMs(deadline);
    if (left == 0) {
      run.timedOut = true;
      break;
    }
    // Without a pidfd this polls no descriptors and is just a sleep of up to 10 ms between looks.
    struct pollfd pfd {pidFd, POLLIN, 0};
    ::poll(&pfd, pidFd >= 0 ? 1 : 0, pidFd >= 0 ? left : std::min(left, 10));
  }
  if (pidFd >= 0) ::close(pidFd);
  if (run.timedOut) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // After a timeout this is normally the SIGKILL sent above; timedOut tells that from a program
  // killed otherwise.
  run.status = FromWaitStatus(status);
  return run;
}

}  // namespace misadose::testing
