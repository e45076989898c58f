#include "console/terminal_platform.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cell_writer.h"
#include "console/damage.h"
#include "console/key_decoding.h"
#include "console/viewport.h"
#include "text/codepage437.h"

namespace misadose {

namespace {

// --- What the signal handlers need: plain data, written before they are
// installed and only read by them. ---
struct termios gSavedModes {};
volatile sig_atomic_t gHaveSavedModes = 0;
volatile sig_atomic_t gTerminalActive = 0;
volatile sig_atomic_t gBreakEnabled = 0;
char gResetSequence[256];
std::size_t gResetLength = 0;
// The terminal opened once more, without blocking, for the reset written
// from a signal handler; -1 when it could not be opened.
volatile sig_atomic_t gResetFd = -1;

// How long that reset may wait for a terminal that takes no output.
constexpr int kResetWaitMs = 250;

// Signals whose default action ends the process, beside the break
// (SIGINT) and the faults: each restores the terminal first.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGQUIT, SIGTERM, SIGTRAP, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM,
    SIGXCPU, SIGXFSZ, SIGSYS,  SIGIO,   SIGVTALRM, SIGPROF,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::int64_t MonotonicMs() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Async-signal-safe: writes to the terminal what it takes within `ms`.
// The writes never block, as a terminal that takes no output (a window
// that does not read) would otherwise hold the process for good.
void WriteWithin(const char* p, std::size_t n, int ms) {
  int fd = gResetFd;
  int flags = -1;
  if (fd < 0) {
    // Standard output's own file, made non-blocking for these writes.
    fd = STDOUT_FILENO;
    flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  const std::int64_t deadline = MonotonicMs() + ms;
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w == 0 || errno != EAGAIN) break;
    const std::int64_t left = deadline - MonotonicMs();
    if (left <= 0) break;
    struct pollfd pfd {fd, POLLOUT, 0};
    ::poll(&pfd, 1, static_cast<int>(left));
  }
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags);
}

// Async-signal-safe: the reset strings, then the modes saved at start-up;
// keys typed ahead are dropped, so that they do not land in the shell.
void RestoreTerminalNow() {
  if (!gTerminalActive) return;
  gTerminalActive = 0;
  const int savedErrno = errno;
  // Output stopped with Ctrl-S would keep the reset from the terminal
  // until Ctrl-Q, and the shell's prompt after it: let it flow again.
  // TCOON restarts only output that TCOOFF stopped, hence the pair.
  ::tcflow(STDOUT_FILENO, TCOOFF);
  ::tcflow(STDOUT_FILENO, TCOON);
  WriteWithin(gResetSequence, gResetLength, kResetWaitMs);
  if (gHaveSavedModes) {
    // Not TCSAFLUSH: it waits until the output has drained, which it
    // never does on a terminal that takes none.
    ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
    ::tcflush(STDIN_FILENO, TCIFLUSH);
  }
  errno = savedErrno;
}

// Ends the process with `sig` itself, so that the exit status tells.
void EndWith(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);  // held: the handler blocks every signal
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void OnBreak(int) {
  if (!gBreakEnabled) return;
  RestoreTerminalNow();
  ::_exit(6);
}

void OnEnd(int sig) {
  RestoreTerminalNow();
  EndWith(sig);
}

// Every other signal waits while a handler runs, so that the terminal is
// restored whole before a second signal ends the process.
void Install(int sig, void (*handler)(int), int flags, bool onlyIfDefault) {
  struct sigaction old {};
  if (onlyIfDefault && (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

void AppendResetBytes(const char* bytes) {
  std::size_t n = std::strlen(bytes);
  if (gResetLength + n > sizeof gResetSequence) return;
  std::memcpy(gResetSequence + gResetLength, bytes, n);
  gResetLength += n;
}

void AppendReset(const char* capName) {
  char* cap = ::tigetstr(const_cast<char*>(capName));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  AppendResetBytes(cap);
}

// What turns the mouse reports off again: the terminal description's own
// switch (XM, given 0) where it has one, else the X11 mode curses uses.
void AppendMouseReset() {
  const char* xm = ::tigetstr(const_cast<char*>("XM"));
  if (xm != nullptr && xm != reinterpret_cast<char*>(-1)) {
    if (const char* off = ::tiparm(xm, 0)) {
      AppendResetBytes(off);
      return;
    }
  }
  AppendResetBytes("\x1b[?1000l");
}

// ASCII look-alikes for terminals that cannot show Unicode; box and shade
// characters use the terminal's line-drawing set instead (LineDrawing).
constexpr std::string_view kLookalike =
    " @@v+++**oomfdd*><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"
    "###|++++++|+++++++++-+++++++++=+++++++++++++####"
    "aBGpSsutFTOd8en^=+><()/~o..vn2# ";
static_assert(kLookalike.size() == 256);

chtype LineDrawing(std::uint8_t b) {
  switch (b) {
    case 0xB3: case 0xBA: return ACS_VLINE;
    case 0xC4: case 0xCD: return ACS_HLINE;
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return ACS_ULCORNER;
    case 0xBF: case 0xBB: case 0xB7: case 0xB8: return ACS_URCORNER;
    case 0xC0: case 0xC8: case 0xD3: case 0xD4: return ACS_LLCORNER;
    case 0xD9: case 0xBC: case 0xBD: case 0xBE: return ACS_LRCORNER;
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return ACS_LTEE;
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return ACS_RTEE;
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return ACS_TTEE;
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return ACS_BTEE;
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return ACS_PLUS;
    case 0xB0: case 0xB1: case 0xB2: return ACS_CKBOARD;
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: case 0xFE: return ACS_BLOCK;
    case 0x1E: case 0x18: return ACS_UARROW;
    case 0x1F: case 0x19: return ACS_DARROW;
    case 0x10: case 0x1A: return ACS_RARROW;
    case 0x11: case 0x1B: return ACS_LARROW;
    case 0x04: return ACS_DIAMOND;
    case 0x07: case 0xF9: case 0xFA: return ACS_BULLET;
    case 0xF8: return ACS_DEGREE;
    case 0xF1: return ACS_PLMINUS;
    case 0xF3: return ACS_LEQUAL;
    case 0xF2: return ACS_GEQUAL;
    case 0xE3: return ACS_PI;
    default: return 0;
  }
}

// The colours the cell writer takes the terminal to be in when an update
// begins, as it leaves them: light grey on black (ESC [ 37 ; 40 m).
constexpr std::string_view kWriterColours = "\x1b[37;40m";

// curses' number of a PC colour (curses numbers the colours as ANSI does).
short CursesColour(int pc) { return static_cast<short>(kAnsiOfPc[static_cast<std::size_t>(pc & 7)]); }

// curses' bits of the mouse events the program takes.
constexpr CursesMouseBits kCursesMouse = [] {
  CursesMouseBits b;
  b.press = BUTTON1_PRESSED;
  b.click = BUTTON1_CLICKED;
  b.wheelUp = BUTTON4_PRESSED;
  b.wheelDown = BUTTON5_PRESSED;
  return b;
}();

// The notice of a terminal too small for the screen: the size it needs,
// the size it has, and the way out. `times` is "×", or "x" where the
// terminal cannot show it.
std::string TooSmallNotice(int rows, int cols, std::string_view times) {
  std::string s = "MISADOSE needs a terminal of at least ";
  s += std::to_string(Viewport::kMinCols);
  s += times;
  s += std::to_string(Viewport::kMinRows);
  s += " (";
  s += std::to_string(Viewport::kMinCols);
  s += " columns, ";
  s += std::to_string(Viewport::kMinRows);
  s += " rows); this one is ";
  s += std::to_string(cols);
  s += times;
  s += std::to_string(rows);
  s += ". Ctrl-C ends the program.";
  return s;
}

// The columns UTF-8 text takes: one a character.
int Columns(std::string_view utf8) {
  int n = 0;
  for (char ch : utf8) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return n;
}

int MsToNextSecond() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return 1000 - static_cast<int>(ts.tv_nsec / 1'000'000);
}

// --- What the cell writer may send on this terminal ---

bool CapabilityIs(const char* name, std::string_view expected) {
  const char* cap = ::tigetstr(const_cast<char*>(name));
  return cap != nullptr && cap != reinterpret_cast<char*>(-1) && std::string_view(cap) == expected;
}

bool ExpandsTo(const char* name, int parameter, std::string_view expected) {
  const char* cap = ::tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return false;
  const char* s = ::tiparm(cap, parameter);
  return s != nullptr && std::string_view(s) == expected;
}

// What the cell writer may send to the terminal curses was set up for, or
// nothing when its description does not use the sequences the writer
// takes as given.
std::optional<TerminalCapabilities> WriterCapabilities(bool colors16) {
  const char* smcup = ::tigetstr(const_cast<char*>("smcup"));
  // Without an alternate screen curses' goodbye leaves the cursor where
  // it believes it to be, and it does not follow the writer.
  if (smcup == nullptr || smcup == reinterpret_cast<char*>(-1)) return std::nullopt;
  if (!CapabilityIs("cup", "\x1b[%i%p1%d;%p2%dH") || !ExpandsTo("setaf", 1, "\x1b[31m") ||
      !ExpandsTo("setab", 1, "\x1b[41m") || (colors16 && !ExpandsTo("setaf", 9, "\x1b[91m"))) {
    return std::nullopt;
  }
  TerminalCapabilities caps;
  caps.colors16 = colors16;
  caps.hpa = CapabilityIs("hpa", "\x1b[%i%p1%dG");
  caps.vpa = CapabilityIs("vpa", "\x1b[%i%p1%dd");
  caps.cuf = CapabilityIs("cuf", "\x1b[%p1%dC");
  caps.cub = CapabilityIs("cub", "\x1b[%p1%dD");
  caps.cud = CapabilityIs("cud", "\x1b[%p1%dB");
  caps.cuu = CapabilityIs("cuu", "\x1b[%p1%dA");
  caps.backspace = CapabilityIs("cub1", "\b");
  caps.erase = CapabilityIs("ech", "\x1b[%p1%dX") && ::tigetflag(const_cast<char*>("bce")) > 0;
  caps.scroll = CapabilityIs("csr", "\x1b[%i%p1%d;%p2%dr") && CapabilityIs("ind", "\n") &&
                CapabilityIs("ri", "\x1bM");
  // Writing the bottom-right cell must not scroll the screen.
  const bool margin = ::tigetflag(const_cast<char*>("am")) > 0;
  caps.guardCorner = margin && CapabilityIs("rmam", "\x1b[?7l") && CapabilityIs("smam", "\x1b[?7h");
  if (margin && !caps.guardCorner && ::tigetflag(const_cast<char*>("xenl")) <= 0) return std::nullopt;
  for (int b = 0; b < 256; ++b) {
    const char32_t u = cp437::kToUnicode[static_cast<std::size_t>(b)];
    std::string& g = caps.glyphs[static_cast<std::size_t>(b)];
    if (::wcwidth(static_cast<wchar_t>(u)) == 1) {
      g = cp437::ToUtf8(static_cast<std::uint8_t>(b));
    } else if (LineDrawing(static_cast<std::uint8_t>(b)) == 0) {
      g = kLookalike[static_cast<std::size_t>(b)];
    } else {
      return std::nullopt;  // curses would show it from the line-drawing set
    }
  }
  return caps;
}


// The characters of bytes 0x80 to 0xFF in the locale's single-byte
// character set; 0 for a byte that is no character of it alone (then the
// decoder reads it as its code page 437 character).
KeyDecoder::HighHalf LocaleHighHalf() {
  KeyDecoder::HighHalf high{};
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t wc = 0;
    std::mbstate_t state{};
    if (std::mbrtowc(&wc, &byte, 1, &state) == 1) high[static_cast<std::size_t>(b - 0x80)] = static_cast<char32_t>(wc);
  }
  return high;
}

}  // namespace

struct TerminalPlatform::Curses {
  SCREEN* screen = nullptr;
  bool utf8 = false;
  bool colors = false;
  bool colors16 = false;
  bool tooSmall = false;
  Viewport view;        // the rows of the screen the terminal shows
  ScreenDamage damage;  // what the terminal shows
  std::array<bool, 130> pairReady{};
  std::deque<Input> keys;  // keystrokes and mouse events, in order
  KeyDecoder decoder;
  std::int64_t lastCharAt = 0;  // when the decoder was last fed
  std::vector<DecodedInput> decoded;
  std::string pasteOn;  // turns bracketed paste on; empty where there is none
  std::optional<CellWriter> writer;  // none: curses sends the updates
  CellWriter::Cursor cursor;         // as the writer left it
  // With the writer, a stop (Ctrl-Z) is taken only while the program waits
  // for input, so that it knows when curses may have moved the cursor.
  sigset_t waitMask{};

  // Puts one cell of the mirror into curses' window.
  void Draw(int i, Cell cell);
  // curses has written to the terminal (an update, or a repaint of its
  // own): the cursor may be anywhere, and the colours are the terminal's
  // own, where the cell writer takes up from light grey on black.
  void CursesWrote();
  // Queues what the decoder read, unless the notice stands.
  void Queue();
};

TerminalPlatform::TerminalPlatform() : curses_(std::make_unique<Curses>()) {}

std::unique_ptr<TerminalPlatform> TerminalPlatform::Start(std::string& error, bool mouse) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "needs an interactive terminal";
    return nullptr;
  }
  ::setlocale(LC_ALL, "");
  const char* term = std::getenv("TERM");
  int err = 0;
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set; set it to your terminal's type (for example TERM=xterm-256color)";
    return nullptr;
  }
  if (::setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    error = err == 0 ? std::string("unknown terminal type \"") + term + "\" (TERM); no terminfo entry for it"
                     : std::string("cannot find the terminfo database for TERM=\"") + term + "\"";
    return nullptr;
  }
  // A terminal that cannot place the cursor (TERM=dumb, a printing
  // terminal) would get the picture as one long stream of text.
  char* cup = ::tigetstr(const_cast<char*>("cup"));
  bool canPlaceCursor = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  ::del_curterm(cur_term);
  if (!canPlaceCursor) {
    error = std::string("terminal type \"") + term +
            "\" (TERM) cannot place the cursor; run it in a full-screen terminal such as xterm-256color";
    return nullptr;
  }

  if (::tcgetattr(STDIN_FILENO, &gSavedModes) == 0) gHaveSavedModes = 1;
  Install(SIGINT, OnBreak, SA_RESTART, false);
  // A signal that was ignored when the program started stays ignored;
  // SIGTERM, SIGHUP and SIGQUIT are always taken. A fault is left to a
  // handler that was there before (a sanitizer's, which reports it).
  for (int sig : kEndingSignals) {
    const bool always = sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT;
    Install(sig, OnEnd, 0, !always);
  }
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Install(sig, OnEnd, 0, true);
  for (int sig : kFaultSignals) Install(sig, OnEnd, static_cast<int>(SA_RESETHAND), true);

  std::unique_ptr<TerminalPlatform> p(new TerminalPlatform());
  Curses& c = *p->curses_;
  // The mouse is the terminal's reports, not the Linux console's GPM
  // daemon, which curses would otherwise try to reach (and whose library,
  // opened without a daemon to talk to, keeps memory it never frees),
  // unless the user names the terminals for GPM in NCURSES_GPM_TERMS.
  ::setenv("NCURSES_GPM_TERMS", "", 0);
  c.screen = ::newterm(nullptr, stdout, stdin);
  if (c.screen == nullptr) {
    error = std::string("cannot start the terminal \"") + term + "\"";
    return nullptr;
  }
  ::set_term(c.screen);
  gResetLength = 0;
  AppendReset("sgr0");
  // Bracketed paste, where the terminal's description names it: pasted
  // text comes between ESC [ 200 ~ and ESC [ 201 ~.
  const char* pasteOn = ::tigetstr(const_cast<char*>("BE"));
  const bool paste = pasteOn != nullptr && pasteOn != reinterpret_cast<char*>(-1);
  if (paste) AppendReset("BD");
  AppendReset("cnorm");
  AppendReset("rmcup");
  gResetFd = ::open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  gTerminalActive = 1;

  ::cbreak();
  ::noecho();
  ::nonl();
  ::intrflush(stdscr, FALSE);
  // The program reads the terminal's bytes itself and the key decoder
  // reads the characters and escape sequences in them (curses would know
  // only the sequences the terminal's description names, and drops the
  // rest of a read after a byte it cannot decode); with the keypad off,
  // curses gives only its resize and console mouse codes.
  ::keypad(stdscr, FALSE);
  // The mouse: presses of the first button and the wheel, each reported
  // at once (no waiting for a release to make a click of it). curses
  // switches the reports on with the terminal description's sequence (for
  // xterm-256color, SGR 1006 reports in mode 1000) and off at endwin.
  if (mouse && ::mousemask(BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr) != 0) {
    ::mouseinterval(0);
    AppendMouseReset();
  }
  // Ctrl-\ is a key like any other (no screen uses it), not the signal
  // that ends the program: the terminal's quit character is taken away
  // while the program runs. curses keeps these modes as the program's
  // own, so a resume after Ctrl-Z brings them back; its shell modes, put
  // back at the end and at a stop, and the modes a signal's exit puts
  // back, are those of the start.
  struct termios modes {};
  if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    ::def_prog_mode();
  }
  ::nodelay(stdscr, TRUE);
  ::leaveok(stdscr, TRUE);
  ::scrollok(stdscr, FALSE);
  ::curs_set(0);
  const char* codeset = ::nl_langinfo(CODESET);
  c.utf8 = codeset != nullptr && std::string_view(codeset) == "UTF-8";
  if (!c.utf8) c.decoder = KeyDecoder(LocaleHighHalf());
  // NO_COLOR (set and not empty) asks for the rendering of a terminal
  // without colours.
  const char* noColor = std::getenv("NO_COLOR");
  const bool colorsWanted = noColor == nullptr || *noColor == '\0';
  if (colorsWanted && ::has_colors()) {
    ::start_color();
    // Pair 0 is the terminal's default colours, not light grey on black as
    // curses would otherwise take them to be: so curses never leaves a
    // cell of the picture to the erase of a cleared screen, which is in
    // the terminal's colours where it has no background-colour erase.
    ::assume_default_colors(-1, -1);
    c.colors = true;
    c.colors16 = COLORS >= 16 && COLOR_PAIRS >= 129;
  }
  if (c.utf8 && c.colors) {
    if (auto caps = WriterCapabilities(c.colors16)) c.writer.emplace(std::move(*caps));
  }
  if (c.writer) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_BLOCK, &stop, &c.waitMask);
  }
  p->HandleResize();
  if (paste) {
    c.pasteOn = pasteOn;
    WriteAll(STDOUT_FILENO, c.pasteOn.data(), c.pasteOn.size());
  }
  return p;
}

TerminalPlatform::~TerminalPlatform() { Stop(); }

void TerminalPlatform::Stop() {
  if (curses_->screen == nullptr) return;
  // Show the last picture (the shutdown clears the screen): a terminal
  // without an alternate screen, such as the Linux console, keeps it.
  Present();
  ::flushinp();
  ::endwin();
  const char* pasteOff = ::tigetstr(const_cast<char*>("BD"));
  if (pasteOff != nullptr && pasteOff != reinterpret_cast<char*>(-1)) WriteAll(STDOUT_FILENO, pasteOff, std::strlen(pasteOff));
  if (curses_->writer) ::sigprocmask(SIG_SETMASK, &curses_->waitMask, nullptr);
  ::delscreen(curses_->screen);
  curses_->screen = nullptr;
  gTerminalActive = 0;
  if (gResetFd >= 0) {
    ::close(gResetFd);
    gResetFd = -1;
  }
}

void TerminalPlatform::EmergencyRestore() { RestoreTerminalNow(); }

void TerminalPlatform::SetBreakEnabled(bool enabled) { gBreakEnabled = enabled ? 1 : 0; }

void TerminalPlatform::Bell() { ::beep(); }

ClockTime TerminalPlatform::Now() { return LocalClockNow(); }

void TerminalPlatform::Curses::Draw(int i, Cell cell) {
  int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
  attr_t a = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  std::uint8_t ch = cell.ch;
  if (colors) {
    // Light grey on black too has a pair of its own: pair 0 is the
    // terminal's own colours (which may be anything), and curses takes a
    // blank in it for what a cleared screen already holds.
    short fgColor = CursesColour(fg);
    if (colors16) {
      pair = static_cast<short>(1 + fg * 8 + bg);
      if (fg & 8) fgColor = static_cast<short>(fgColor + 8);
    } else {
      pair = static_cast<short>(1 + (fg & 7) * 8 + bg);
      if (fg & 8) a |= A_BOLD;
    }
    if (!pairReady[static_cast<std::size_t>(pair)]) {
      ::init_pair(pair, fgColor, CursesColour(bg));
      pairReady[static_cast<std::size_t>(pair)] = true;
    }
  } else {
    if (bg != 0) a |= A_REVERSE;
    if (fg & 8) a |= A_BOLD;
    if (bg == 0 && fg == 0) ch = ' ';  // black on black shows nothing
  }
  if (!view.Shows(i / kCols)) return;
  int row = view.TerminalRow(i / kCols), col = i % kCols;
  wchar_t w = static_cast<wchar_t>(cp437::kToUnicode[ch]);
  if (utf8 && ::wcwidth(w) == 1) {
    wchar_t text[2] = {w, L'\0'};
    cchar_t cc{};
    ::setcchar(&cc, text, a, pair, nullptr);
    mvadd_wch(row, col, &cc);
  } else {
    chtype glyph = LineDrawing(ch);
    if (glyph == 0) glyph = static_cast<unsigned char>(kLookalike[ch]);
    mvaddch(row, col, glyph | a | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

void TerminalPlatform::Curses::CursesWrote() {
  cursor = CellWriter::Cursor{};
  if (writer) WriteAll(STDOUT_FILENO, kWriterColours.data(), kWriterColours.size());
}

void TerminalPlatform::Present() {
  Curses& c = *curses_;
  if (c.screen == nullptr || c.tooSmall) return;
  const ScreenCells& cells = Cells();
  auto draw = [&c](int i, Cell cell) { c.Draw(i, cell); };
  if (c.writer && c.damage.Known()) {
    const CellWriter::Output update = c.writer->Update(c.damage.Shown(), cells, c.cursor, c.view);
    c.cursor = update.cursor;
    if (update.bytes.empty()) return;
    c.damage.Take(cells, draw);
    // curses keeps the picture for the repaints it makes itself (they
    // start from a cleared screen), but has nothing of it left to send.
    ::wnoutrefresh(stdscr);
    ::untouchwin(newscr);
    WriteAll(STDOUT_FILENO, update.bytes.data(), update.bytes.size());
    return;
  }
  if (c.damage.Take(cells, draw) > 0) {
    refresh();
    c.CursesWrote();
  }
}

void TerminalPlatform::HandleResize() {
  Curses& c = *curses_;
  c.view = Viewport::ForTerminal(LINES, COLS);
  c.tooSmall = !c.view.fits;
  erase();
  ::clearok(curscr, TRUE);
  c.damage.Forget();
  if (c.tooSmall) {
    // Keys not yet taken would act on a picture no longer shown.
    c.keys.clear();
    // The notice, wrapped to whatever width there is.
    int row = 0, col = 0;
    const std::string notice = TooSmallNotice(LINES, COLS, c.utf8 ? "×" : "x");
    std::string_view rest = notice;
    while (!rest.empty() && row < LINES) {
      std::size_t space = rest.find(' ');
      std::string_view word = rest.substr(0, space);
      if (col > 0 && col + 1 + Columns(word) > COLS) {
        ++row;
        col = 0;
      }
      if (row >= LINES) break;
      if (col > 0) ++col;
      mvaddnstr(row, col, word.data(), static_cast<int>(word.size()));
      col += Columns(word);
      rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    }
    refresh();
    c.CursesWrote();
  } else {
    Present();
  }
}

void TerminalPlatform::Curses::Queue() {
  for (const DecodedInput& d : decoded) {
    // Behind the size notice nothing of the picture shows, so no key acts
    // on it: keys are read and dropped.
    if (tooSmall) break;
    if (d.kind == DecodedInput::Kind::kMouse) {
      if (auto m = view.OnScreen(d.mouse.action, d.mouse.row, d.mouse.col)) keys.push_back(*m);
    } else {
      Input in(d.key);
      in.pasted = d.kind == DecodedInput::Kind::kPasted;
      keys.push_back(in);
    }
  }
  decoded.clear();
}

void TerminalPlatform::ReadInput() {
  Curses& c = *curses_;
  bool resized = false;
  for (;;) {
    // The terminal's bytes, read whole: all that one read gives came
    // together, which is how the decoder tells an Alt chord from keys
    // typed one after the other.
    int waiting = 0;
    if (::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0) {
      unsigned char bytes[4096];
      const ssize_t n = ::read(STDIN_FILENO, bytes, std::min(sizeof bytes, static_cast<std::size_t>(waiting)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      const std::int64_t at = MonotonicMs();
      for (ssize_t i = 0; i < n; ++i) c.decoder.Feed(bytes[i], at, c.decoded);
      c.lastCharAt = at;
      continue;
    }
    // curses for what is its own: a resize, and the console's mouse.
    wint_t wc = 0;
    const int r = wget_wch(stdscr, &wc);
    if (r == ERR) break;
    if (r == KEY_CODE_YES && wc == KEY_RESIZE) {
      resized = true;
      c.view = Viewport::ForTerminal(LINES, COLS);
      c.tooSmall = !c.view.fits;
      continue;
    }
    if (r == KEY_CODE_YES && wc == KEY_MOUSE) {
      MEVENT event{};
      if (::getmouse(&event) != OK) continue;
      const std::optional<TerminalMouse> m =
          DecodeMouse(kCursesMouse, CursesMouse{event.y, event.x, static_cast<std::uint64_t>(event.bstate)});
      if (m) c.decoded.push_back(DecodedInput{DecodedInput::Kind::kMouse, {}, *m});
      continue;
    }
    if (r == KEY_CODE_YES) continue;  // no other key codes come with the keypad off
    // A character that came between the look above and curses' read:
    // back into the locale's bytes, for the decoder.
    char mb[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t len = std::wcrtomb(mb, static_cast<wchar_t>(wc), &state);
    if (len == static_cast<std::size_t>(-1)) continue;
    const std::int64_t at = MonotonicMs();
    for (std::size_t i = 0; i < len; ++i) c.decoder.Feed(static_cast<unsigned char>(mb[i]), at, c.decoded);
    c.lastCharAt = at;
  }
  c.Queue();
  if (resized) HandleResize();
}

int TerminalPlatform::ExpireWithin(int timeoutMs) {
  Curses& c = *curses_;
  const std::optional<int> pending = c.decoder.PendingMs();
  if (!pending) return timeoutMs;
  const std::int64_t left = c.lastCharAt + *pending - MonotonicMs();
  if (left <= 0) {
    // Bytes that came meanwhile, unread while the program was busy, are
    // no silence: they are read first, and may be the rest.
    int waiting = 0;
    if (::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0) return 0;
    c.decoder.Expire(c.decoded);
    c.Queue();
    return 0;  // what it gave may be a key someone waits for
  }
  return timeoutMs < 0 ? static_cast<int>(left) : std::min(timeoutMs, static_cast<int>(left));
}

void TerminalPlatform::Pump(int timeoutMs) {
  Curses& c = *curses_;
  // A lone ESC (or a sequence begun) waits for the rest no longer than
  // the escape delay; then the decoder takes what it has.
  const int wait = ExpireWithin(timeoutMs);
  struct pollfd pfd {STDIN_FILENO, POLLIN, 0};
  struct timespec ts {wait / 1000, (wait % 1000) * 1'000'000L};
  int n = ::ppoll(&pfd, 1, wait < 0 ? nullptr : &ts, c.writer ? &c.waitMask : nullptr);
  if (n < 0) {
    if (errno == EINTR) {
      // A signal: a resize, or a stop after which curses repainted. The
      // shell may have turned bracketed paste off meanwhile.
      c.CursesWrote();
      WriteAll(STDOUT_FILENO, c.pasteOn.data(), c.pasteOn.size());
      ReadInput();
    }
    return;
  }
  if (n == 0) {
    ExpireWithin(0);
    return;
  }
  int pending = 0;
  bool gone = (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ||
              ((pfd.revents & POLLIN) && ::ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0);
  if (gone) {
    Stop();
    static constexpr char kGone[] = "misadose: the terminal went away\n";
    WriteAll(STDERR_FILENO, kGone, sizeof kGone - 1);
    ::_exit(1);
  }
  ReadInput();
}

bool TerminalPlatform::InputQueued() const { return !curses_->keys.empty(); }

bool TerminalPlatform::KeyWaiting() {
  Curses& c = *curses_;
  if (!c.keys.empty()) return true;
  ReadInput();
  if (!c.keys.empty()) return true;
  Pump(MsToNextSecond() + 2);
  return !c.keys.empty();
}

Input TerminalPlatform::TakeInput() {
  Curses& c = *curses_;
  while (c.keys.empty()) {
    ReadInput();
    if (c.keys.empty()) Pump(MsToNextSecond() + 2);
  }
  const Input in = c.keys.front();
  c.keys.pop_front();
  return in;
}

void TerminalPlatform::Sleep(std::uint32_t ms) {
  std::int64_t deadline = MonotonicMs() + ms;
  for (;;) {
    std::int64_t left = deadline - MonotonicMs();
    if (left <= 0) return;
    Pump(static_cast<int>(left));
  }
}

}  // namespace misadose
