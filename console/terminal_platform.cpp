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
#include <string>
#include <string_view>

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

// Async-signal-safe: the reset strings, then the modes saved at start-up
// (TCSAFLUSH drops keys typed ahead, so they do not land in the shell).
void RestoreTerminalNow() {
  if (!gTerminalActive) return;
  gTerminalActive = 0;
  WriteAll(STDOUT_FILENO, gResetSequence, gResetLength);
  if (gHaveSavedModes) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedModes);
}

void OnBreak(int) {
  if (!gBreakEnabled) return;
  RestoreTerminalNow();
  ::_exit(6);
}

void OnTerminate(int sig) {
  RestoreTerminalNow();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void Install(int sig, void (*handler)(int), int flags, bool onlyIfDefault) {
  struct sigaction old {};
  if (onlyIfDefault && (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

void AppendReset(const char* capName) {
  char* cap = ::tigetstr(const_cast<char*>(capName));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  std::size_t n = std::strlen(cap);
  if (gResetLength + n > sizeof gResetSequence) return;
  std::memcpy(gResetSequence + gResetLength, cap, n);
  gResetLength += n;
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

// PC colour numbers run blue-green-red; ANSI ones red-green-blue.
constexpr std::array<short, 8> kAnsiOf = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                          COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr std::string_view kTooSmall = "MISADOSE needs a terminal of at least 80 columns and 25 rows.";

std::int64_t MonotonicMs() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

int MsToNextSecond() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return 1000 - static_cast<int>(ts.tv_nsec / 1'000'000);
}

// --- The changed cells, written without curses' update ---
//
// curses goes back to normal text after every run of other colours with
// sgr0, op and both colours of pair 0 again (24 bytes on xterm), and sets
// a pair's colours with two sequences; on a highlight move that makes 34
// bytes of colour changes where 16 do. On a terminal whose description uses
// the ECMA-48 sequences (xterm and its kin, screen, tmux), the presenter
// writes the changed cells itself. Every update ends in the normal colours,
// so curses' belief about the colours stays true; the cursor's place is
// kept from one update to the next until curses may have moved it. curses
// still holds the picture (every cell is drawn into its window and
// noutrefreshed), for the full repaints it makes itself: at start, after a
// resize and when the program is resumed.

// Colours and attributes as sent: palette indexes 0-15 and 0-7.
struct Pen {
  std::uint8_t fg = COLOR_WHITE;
  std::uint8_t bg = COLOR_BLACK;
  bool bold = false;
  bool blink = false;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// The same colours and attributes the curses side gives a cell.
Pen PenOf(std::uint8_t attr, bool colors16) {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  Pen p;
  p.fg = static_cast<std::uint8_t>(kAnsiOf[static_cast<std::size_t>(fg & 7)] + ((fg & 8) && colors16 ? 8 : 0));
  p.bg = static_cast<std::uint8_t>(kAnsiOf[static_cast<std::size_t>(bg)]);
  p.bold = (fg & 8) != 0 && !colors16;
  p.blink = (attr & 0x80) != 0;
  return p;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

// ESC [ n and the final character.
std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  AppendNumber(s, n);
  s += final;
  return s;
}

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

class CellWriter {
 public:
  // Where the cursor stands; row and column -1 when that is not known.
  struct Cursor {
    int row = -1;
    int col = -1;
  };

  // A writer for the terminal curses was set up for, or null when its
  // description does not use the sequences this writer sends.
  static std::unique_ptr<CellWriter> ForThisTerminal(bool colors16) {
    const char* smcup = ::tigetstr(const_cast<char*>("smcup"));
    // Without an alternate screen curses' goodbye leaves the cursor where
    // it believes it to be, and it does not follow these writes.
    if (smcup == nullptr || smcup == reinterpret_cast<char*>(-1)) return nullptr;
    if (!CapabilityIs("cup", "\x1b[%i%p1%d;%p2%dH") || !ExpandsTo("setaf", 1, "\x1b[31m") ||
        !ExpandsTo("setab", 1, "\x1b[41m") || (colors16 && !ExpandsTo("setaf", 9, "\x1b[91m"))) {
      return nullptr;
    }
    std::unique_ptr<CellWriter> w(new CellWriter());
    w->colors16_ = colors16;
    w->hpa_ = CapabilityIs("hpa", "\x1b[%i%p1%dG");
    w->vpa_ = CapabilityIs("vpa", "\x1b[%i%p1%dd");
    w->cuf_ = CapabilityIs("cuf", "\x1b[%p1%dC");
    w->cub_ = CapabilityIs("cub", "\x1b[%p1%dD");
    w->cud_ = CapabilityIs("cud", "\x1b[%p1%dB");
    w->cuu_ = CapabilityIs("cuu", "\x1b[%p1%dA");
    w->backspace_ = CapabilityIs("cub1", "\b");
    w->erase_ = CapabilityIs("ech", "\x1b[%p1%dX") && ::tigetflag(const_cast<char*>("bce")) > 0;
    w->scroll_ = CapabilityIs("csr", "\x1b[%i%p1%d;%p2%dr") && CapabilityIs("ind", "\n") &&
                 CapabilityIs("ri", "\x1bM");
    // Writing the bottom-right cell must not scroll the screen.
    const bool margin = ::tigetflag(const_cast<char*>("am")) > 0;
    w->guardCorner_ = margin && CapabilityIs("rmam", "\x1b[?7l") && CapabilityIs("smam", "\x1b[?7h");
    if (margin && !w->guardCorner_ && ::tigetflag(const_cast<char*>("xenl")) <= 0) return nullptr;
    for (int b = 0; b < 256; ++b) {
      const char32_t u = cp437::kToUnicode[static_cast<std::size_t>(b)];
      std::string& g = w->glyphs_[static_cast<std::size_t>(b)];
      if (::wcwidth(static_cast<wchar_t>(u)) == 1) {
        g = cp437::ToUtf8(static_cast<std::uint8_t>(b));
      } else if (LineDrawing(static_cast<std::uint8_t>(b)) == 0) {
        g = kLookalike[static_cast<std::size_t>(b)];
      } else {
        return nullptr;  // curses would show it from the line-drawing set
      }
    }
    return w;
  }

  // What turns the terminal's picture `shown` into `cells`, from the
  // cursor where it stands (and then where it is left); empty when nothing
  // changed. A block of rows that moved by one is scrolled into place when
  // that is shorter.
  std::string Update(const ScreenCells& shown, const ScreenCells& cells, Cursor& cursor) const {
    Picture before{shown, {}};
    before.known.fill(true);
    Cursor plainEnd = cursor;
    std::string best = Changes(before, cells, plainEnd);
    if (best.empty() || !scroll_) {
      cursor = plainEnd;
      return best;
    }
    Cursor bestEnd = plainEnd;
    for (int direction : {+1, -1}) {
      Picture moved = before;
      std::string scrolled;
      if (!ScrollInto(moved, cells, direction, scrolled)) continue;
      Cursor end{0, 0};  // resetting the region homes the cursor
      scrolled += Changes(moved, cells, end);
      if (scrolled.size() < best.size()) {
        best = std::move(scrolled);
        bestEnd = end;
      }
    }
    cursor = bestEnd;
    return best;
  }

 private:
  static constexpr int kLost = -1;

  // The terminal's picture as far as it is known: a row scrolled in is not.
  struct Picture {
    ScreenCells cells;
    std::array<bool, kCells> known;
  };

  static bool SameRow(const ScreenCells& a, int ra, const ScreenCells& b, int rb) {
    return std::equal(a.begin() + ra * kCols, a.begin() + (ra + 1) * kCols, b.begin() + rb * kCols);
  }

  // Finds the longest block of rows that moved up (direction +1) or down
  // (-1) by one row, and scrolls it there in `picture`, with the sequences
  // for it in `out`.
  static bool ScrollInto(Picture& picture, const ScreenCells& cells, int direction, std::string& out) {
    int bestFirst = 0, bestLength = 0;
    for (int r = 0, run = 0; r < kRows; ++r) {
      const int from = r + direction;
      const bool moved = from >= 0 && from < kRows && SameRow(cells, r, picture.cells, from) &&
                         !SameRow(cells, r, picture.cells, r);
      run = moved ? run + 1 : 0;
      if (run > bestLength) {
        bestLength = run;
        bestFirst = r - run + 1;
      }
    }
    if (bestLength < 2) return false;
    // The region holds the moved rows and the row that comes free.
    const int top = direction > 0 ? bestFirst : bestFirst - 1;
    const int bottom = top + bestLength;
    const ScreenCells old = picture.cells;
    for (int r = top; r <= bottom; ++r) {
      const int from = r + direction;
      for (int c = 0; c < kCols; ++c) {
        const std::size_t i = static_cast<std::size_t>(r * kCols + c);
        const bool freed = from < top || from > bottom;
        picture.known[i] = !freed;
        if (!freed) picture.cells[i] = old[static_cast<std::size_t>(from * kCols + c)];
      }
    }
    out += "\x1b[";
    AppendNumber(out, top + 1);
    out += ';';
    AppendNumber(out, bottom + 1);
    out += 'r';
    out += Csi(direction > 0 ? bottom + 1 : top + 1, 'H');
    out += direction > 0 ? "\n" : "\x1bM";
    out += "\x1b[r";
    return true;
  }

  void SetPen(Pen& pen, const Pen& to, std::string& out) const {
    if (pen == to) return;
    const bool reset = (pen.bold && !to.bold) || (pen.blink && !to.blink);
    out += "\x1b[";
    bool first = true;
    auto parameter = [&](int v) {
      if (!first) out += ';';
      first = false;
      AppendNumber(out, v);
    };
    if (reset) parameter(0);
    if (reset || to.fg != pen.fg) parameter(to.fg < 8 ? 30 + to.fg : 90 + to.fg - 8);
    if (reset || to.bg != pen.bg) parameter(40 + to.bg);
    if (to.bold && (reset || !pen.bold)) parameter(1);
    if (to.blink && (reset || !pen.blink)) parameter(5);
    out += 'm';
    pen = to;
  }

  // The shortest sequence from (row, col) to (toRow, toCol); col kLost
  // when the cursor's place is not known.
  std::string Move(int row, int col, int toRow, int toCol) const {
    std::string best;
    if (toRow == 0 && toCol == 0) {
      best = "\x1b[H";
    } else if (toCol == 0) {
      best = Csi(toRow + 1, 'H');
    } else {
      best = "\x1b[";
      AppendNumber(best, toRow + 1);
      best += ';';
      AppendNumber(best, toCol + 1);
      best += 'H';
    }
    if (col == kLost) return best;
    auto consider = [&](std::string s) {
      if (s.size() < best.size()) best = std::move(s);
    };
    if (toRow == row) {
      if (toCol == col) return {};
      if (toCol == 0) consider("\r");
      if (hpa_) consider(Csi(toCol + 1, 'G'));
      if (toCol > col && cuf_) consider(toCol - col == 1 ? "\x1b[C" : Csi(toCol - col, 'C'));
      if (toCol < col && cub_) consider(Csi(col - toCol, 'D'));
      if (toCol < col && backspace_ && col - toCol <= 3) {
        consider(std::string(static_cast<std::size_t>(col - toCol), '\b'));
      }
    } else if (toCol == col) {
      if (vpa_) consider(Csi(toRow + 1, 'd'));
      if (toRow > row && cud_) consider(toRow - row == 1 ? "\x1b[B" : Csi(toRow - row, 'B'));
      if (toRow < row && cuu_) consider(toRow - row == -1 ? "\x1b[A" : Csi(row - toRow, 'A'));
    }
    return best;
  }

  // Writes cells [first, last] of one row from the cursor, which stands on
  // `first`; leaves `col` where the cursor is then (kLost after the last
  // column, where it waits to wrap).
  void Write(const ScreenCells& cells, int first, int last, Pen& pen, int& col, std::string& out) const {
    for (int i = first; i <= last;) {
      const Cell cell = cells[static_cast<std::size_t>(i)];
      SetPen(pen, PenOf(cell.attr, colors16_), out);
      // A run of blanks in one colour is erased in one go; the cursor stays.
      int n = 1;
      if (erase_ && glyphs_[cell.ch] == " ") {
        while (i + n <= last && cells[static_cast<std::size_t>(i + n)] == cell) ++n;
      }
      if (n > 1) {
        const bool toEnd = i + n > last;
        std::string erase = Csi(n, 'X');
        if (!toEnd) erase += Csi(n, 'C');
        if ((toEnd || cuf_) && erase.size() < static_cast<std::size_t>(n)) {
          out += erase;
          col = toEnd ? i % kCols : (i + n) % kCols;
          i += n;
          continue;
        }
      }
      const bool corner = i == kCells - 1;
      if (corner && guardCorner_) out += "\x1b[?7l";
      out += glyphs_[cell.ch];
      if (corner && guardCorner_) out += "\x1b[?7h";
      ++i;
      col = i % kCols == 0 ? kLost : i % kCols;
    }
  }

  // The changed cells, row by row: a run of them costs a cursor move, or
  // the unchanged cells before it on the same row are written over again
  // when that is shorter.
  std::string Changes(const Picture& before, const ScreenCells& cells, Cursor& cursor) const {
    int row = cursor.row, col = cursor.col;
    auto unchanged = [&](int i) {
      const std::size_t u = static_cast<std::size_t>(i);
      return before.known[u] && before.cells[u] == cells[u];
    };
    std::string out;
    Pen pen = PenOf(0x07, colors16_);  // curses leaves the normal colours, and so does every update
    const Pen normal = pen;
    int lastEnd = -1;  // the cell after the last one written
    for (int i = 0; i < kCells;) {
      if (unchanged(i)) {
        ++i;
        continue;
      }
      int end = i + 1;
      while (end % kCols != 0 && !unchanged(end)) ++end;
      const int runRow = i / kCols;
      std::string best = Move(row, col, runRow, i % kCols);
      Pen bestPen = pen;
      int bestCol = i % kCols;
      Write(cells, i, end - 1, bestPen, bestCol, best);
      if (lastEnd >= 0 && lastEnd / kCols == runRow && col == lastEnd % kCols) {
        std::string over;
        Pen overPen = pen;
        int overCol = col;
        Write(cells, lastEnd, end - 1, overPen, overCol, over);
        if (over.size() < best.size()) {
          best = std::move(over);
          bestPen = overPen;
          bestCol = overCol;
        }
      }
      out += best;
      pen = bestPen;
      col = bestCol;
      row = runRow;
      lastEnd = end;
      i = end;
    }
    if (!out.empty()) SetPen(pen, normal, out);
    cursor = Cursor{col == kLost ? kLost : row, col};
    return out;
  }


  bool colors16_ = false;
  bool hpa_ = false, vpa_ = false, cuf_ = false, cub_ = false, cud_ = false, cuu_ = false;
  bool backspace_ = false, erase_ = false, scroll_ = false, guardCorner_ = false;
  std::array<std::string, 256> glyphs_;
};

}  // namespace

struct TerminalPlatform::Curses {
  SCREEN* screen = nullptr;
  bool utf8 = false;
  bool colors = false;
  bool colors16 = false;
  bool tooSmall = false;
  bool shownValid = false;
  ScreenCells shown{};
  std::array<bool, 130> pairReady{};
  std::deque<KeyStroke> keys;
  std::unique_ptr<CellWriter> writer;  // null: curses sends the updates
  CellWriter::Cursor cursor;           // as the writer left it
  // With the writer, a stop (Ctrl-Z) is taken only while the program waits
  // for input, so that it knows when curses may have moved the cursor.
  sigset_t waitMask{};

  // Puts one cell of the mirror into curses' window.
  void Draw(int i, Cell cell);
};

TerminalPlatform::TerminalPlatform(std::string_view dataFolder)
    : curses_(std::make_unique<Curses>()), files_(dataFolder) {}

std::unique_ptr<TerminalPlatform> TerminalPlatform::Start(std::string_view dataFolder, std::string& error) {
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
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) Install(sig, OnTerminate, 0, false);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Install(sig, OnTerminate, static_cast<int>(SA_RESETHAND), true);

  std::unique_ptr<TerminalPlatform> p(new TerminalPlatform(dataFolder));
  Curses& c = *p->curses_;
  c.screen = ::newterm(nullptr, stdout, stdin);
  if (c.screen == nullptr) {
    error = std::string("cannot start the terminal \"") + term + "\"";
    return nullptr;
  }
  ::set_term(c.screen);
  gResetLength = 0;
  AppendReset("sgr0");
  AppendReset("rmkx");
  AppendReset("cnorm");
  AppendReset("rmcup");
  gTerminalActive = 1;

  ::cbreak();
  ::noecho();
  ::nonl();
  ::intrflush(stdscr, FALSE);
  ::keypad(stdscr, TRUE);
  ::nodelay(stdscr, TRUE);
  ::set_escdelay(25);
  ::leaveok(stdscr, TRUE);
  ::scrollok(stdscr, FALSE);
  ::curs_set(0);
  const char* codeset = ::nl_langinfo(CODESET);
  c.utf8 = codeset != nullptr && std::string_view(codeset) == "UTF-8";
  if (::has_colors()) {
    ::start_color();
    c.colors = true;
    c.colors16 = COLORS >= 16 && COLOR_PAIRS >= 129;
  }
  if (c.utf8 && c.colors) c.writer = CellWriter::ForThisTerminal(c.colors16);
  if (c.writer) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_BLOCK, &stop, &c.waitMask);
  }
  p->HandleResize();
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
  if (curses_->writer) ::sigprocmask(SIG_SETMASK, &curses_->waitMask, nullptr);
  ::delscreen(curses_->screen);
  curses_->screen = nullptr;
  gTerminalActive = 0;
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
  if (colors && fg == 7 && bg == 0) {
    // Light grey on black is curses' pair 0, the colours it puts the
    // terminal back to after every update. Cells in pair 0 need no colour
    // sequences, so a clock tick costs a cursor move and a digit instead
    // of a colour change there and back.
  } else if (colors) {
    short fgColor = kAnsiOf[static_cast<std::size_t>(fg & 7)];
    if (colors16) {
      pair = static_cast<short>(1 + fg * 8 + bg);
      if (fg & 8) fgColor = static_cast<short>(fgColor + 8);
    } else {
      pair = static_cast<short>(1 + (fg & 7) * 8 + bg);
      if (fg & 8) a |= A_BOLD;
    }
    if (!pairReady[static_cast<std::size_t>(pair)]) {
      ::init_pair(pair, fgColor, kAnsiOf[static_cast<std::size_t>(bg)]);
      pairReady[static_cast<std::size_t>(pair)] = true;
    }
  } else {
    if (bg != 0) a |= A_REVERSE;
    if (fg & 8) a |= A_BOLD;
    if (bg == 0 && fg == 0) ch = ' ';  // black on black shows nothing
  }
  int row = i / kCols, col = i % kCols;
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

void TerminalPlatform::Present() {
  Curses& c = *curses_;
  if (c.screen == nullptr || c.tooSmall) return;
  const ScreenCells& cells = Cells();
  if (c.writer && c.shownValid) {
    const std::string update = c.writer->Update(c.shown, cells, c.cursor);
    if (update.empty()) return;
    for (int i = 0; i < kCells; ++i) {
      const std::size_t u = static_cast<std::size_t>(i);
      if (cells[u] == c.shown[u]) continue;
      c.shown[u] = cells[u];
      c.Draw(i, cells[u]);
    }
    // curses keeps the picture for the repaints it makes itself (they
    // start from a cleared screen), but has nothing of it left to send.
    ::wnoutrefresh(stdscr);
    ::untouchwin(newscr);
    WriteAll(STDOUT_FILENO, update.data(), update.size());
    return;
  }
  bool changed = false;
  for (int i = 0; i < kCells; ++i) {
    const Cell cell = cells[static_cast<std::size_t>(i)];
    if (c.shownValid && cell == c.shown[static_cast<std::size_t>(i)]) continue;
    c.shown[static_cast<std::size_t>(i)] = cell;
    changed = true;
    c.Draw(i, cell);
  }
  c.shownValid = true;
  if (changed) {
    refresh();
    c.cursor = CellWriter::Cursor{};
  }
}

void TerminalPlatform::HandleResize() {
  Curses& c = *curses_;
  c.tooSmall = LINES < kRows || COLS < kCols;
  erase();
  ::clearok(curscr, TRUE);
  c.shownValid = false;
  if (c.tooSmall) {
    // The notice, wrapped to whatever width there is.
    int row = 0, col = 0;
    std::string_view rest = kTooSmall;
    while (!rest.empty() && row < LINES) {
      std::size_t space = rest.find(' ');
      std::string_view word = rest.substr(0, space);
      if (col > 0 && col + 1 + static_cast<int>(word.size()) > COLS) {
        ++row;
        col = 0;
      }
      if (row >= LINES) break;
      if (col > 0) ++col;
      mvaddnstr(row, col, word.data(), static_cast<int>(word.size()));
      col += static_cast<int>(word.size());
      rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    }
    refresh();
  } else {
    Present();
  }
}

void TerminalPlatform::ReadInput() {
  Curses& c = *curses_;
  bool resized = false;
  wint_t wc = 0;
  int r = 0;
  while ((r = wget_wch(stdscr, &wc)) != ERR) {
    if (r == KEY_CODE_YES) {
      std::uint8_t s = 0;
      switch (wc) {
        case KEY_RESIZE: resized = true; continue;
        case KEY_UP: s = scan::kUp; break;
        case KEY_DOWN: s = scan::kDown; break;
        case KEY_LEFT: s = scan::kLeft; break;
        case KEY_RIGHT: s = scan::kRight; break;
        case KEY_HOME: case KEY_A1: s = scan::kHome; break;
        case KEY_END: case KEY_C1: s = scan::kEnd; break;
        case KEY_PPAGE: case KEY_A3: s = scan::kPgUp; break;
        case KEY_NPAGE: case KEY_C3: s = scan::kPgDn; break;
        case KEY_IC: s = scan::kInsert; break;
        case KEY_DC: s = scan::kDelete; break;
        case KEY_BTAB: s = scan::kBackTab; break;
        case KEY_ENTER: c.keys.push_back(KeyStroke{13, 0x1C}); continue;
        case KEY_BACKSPACE: c.keys.push_back(KeyStroke{8, 0x0E}); continue;
        default:
          if (wc >= static_cast<wint_t>(KEY_F(1)) && wc <= static_cast<wint_t>(KEY_F(10))) {
            s = static_cast<std::uint8_t>(scan::kF1 + (wc - static_cast<wint_t>(KEY_F(1))));
          }
          break;
      }
      if (s != 0) c.keys.push_back(KeyStroke{0, s});
      continue;
    }
    switch (wc) {
      case L'\r': case L'\n': c.keys.push_back(KeyStroke{13, 0x1C}); break;
      case 27: c.keys.push_back(KeyStroke{27, 0x01}); break;
      case 0: c.keys.push_back(KeyStroke{0, scan::kNul}); break;
      case 0x7F: c.keys.push_back(KeyStroke{8, 0x0E}); break;
      default:
        if (wc < 0x20) {
          c.keys.push_back(KeyStroke{static_cast<std::uint8_t>(wc), 0});
        } else if (auto b = cp437::FromUnicode(static_cast<char32_t>(wc))) {
          c.keys.push_back(KeyStroke{*b, 0});
        }
        break;
    }
  }
  if (resized) HandleResize();
}

void TerminalPlatform::Pump(int timeoutMs) {
  Curses& c = *curses_;
  struct pollfd pfd {STDIN_FILENO, POLLIN, 0};
  struct timespec wait {timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000L};
  int n = ::ppoll(&pfd, 1, timeoutMs < 0 ? nullptr : &wait, c.writer ? &c.waitMask : nullptr);
  if (n < 0) {
    if (errno == EINTR) {
      // A signal: a resize, or a stop after which curses repainted.
      c.cursor = CellWriter::Cursor{};
      ReadInput();
    }
    return;
  }
  if (n == 0) return;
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

bool TerminalPlatform::KeyWaiting() {
  Curses& c = *curses_;
  if (!c.keys.empty()) return true;
  Present();
  ReadInput();
  if (!c.keys.empty()) return true;
  Pump(MsToNextSecond() + 2);
  return !c.keys.empty();
}

KeyStroke TerminalPlatform::TakeKey() {
  Curses& c = *curses_;
  while (c.keys.empty()) {
    Present();
    ReadInput();
    if (c.keys.empty()) Pump(MsToNextSecond() + 2);
  }
  KeyStroke k = c.keys.front();
  c.keys.pop_front();
  return k;
}

void TerminalPlatform::Sleep(std::uint32_t ms) {
  Present();
  std::int64_t deadline = MonotonicMs() + ms;
  for (;;) {
    std::int64_t left = deadline - MonotonicMs();
    if (left <= 0) return;
    Pump(static_cast<int>(left));
  }
}

}  // namespace misadose
