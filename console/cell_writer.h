// The changed cells of the screen as terminal output, written without
// curses' update.
//
// curses goes back to normal text after every run of other colours with
// sgr0, op and both colours of pair 0 again (24 bytes on xterm), and sets
// a pair's colours with two sequences; on a highlight move that makes 34
// bytes of colour changes where 16 do. On a terminal whose description uses
// the ECMA-48 sequences (xterm and its kin, screen, tmux), the presenter
// writes the changed cells itself, through this writer. Every update ends
// in the normal colours, so curses' belief about the colours stays true;
// the cursor's place is kept from one update to the next until curses may
// have moved it. curses still holds the picture, for the full repaints it
// makes itself: at start, after a resize and when the program is resumed.
//
// The writer is pure: what the terminal can do comes in as a plain struct,
// which the terminal side fills from the terminal's description, so that
// every byte it sends can be tested without a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "console/platform.h"
#include "console/viewport.h"

namespace misadose {

// The ANSI colour number of each PC colour number: PC colours run
// blue-green-red, ANSI ones red-green-blue.
inline constexpr std::array<std::uint8_t, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// What the writer may send beside the sequences it takes as given: the
// cursor placed with ESC [ r ; c H, colours set with ESC [ 3x m and
// ESC [ 4x m (ESC [ 9x m for bright ones with 16 colours), bold and blink
// with ESC [ 1 m and ESC [ 5 m.
struct TerminalCapabilities {
  // Sixteen foreground colours: bright ones are colours 8-15; with eight
  // they are bold.
  bool colors16 = false;
  bool hpa = false;        // ESC [ c G: to a column of the row
  bool vpa = false;        // ESC [ r d: to a row, the column kept
  bool cuf = false;        // ESC [ n C: right
  bool cub = false;        // ESC [ n D: left
  bool cud = false;        // ESC [ n B: down
  bool cuu = false;        // ESC [ n A: up
  bool backspace = false;  // BS: one column left
  // ESC [ n X blanks n cells in the current background colour.
  bool erase = false;
  // A scroll region (ESC [ t ; b r) moved with LF at its bottom and ESC M
  // at its top; ESC [ r resets it and homes the cursor.
  bool scroll = false;
  // The terminal wraps at the right margin, so the bottom-right cell is
  // written with the wrap turned off (ESC [ ? 7 l, then ESC [ ? 7 h).
  bool guardCorner = false;
  // What each code page 437 byte is sent as, one column wide.
  std::array<std::string, 256> glyphs;
};

class CellWriter {
 public:
  // Where the cursor stands; row and column -1 when that is not known.
  struct Cursor {
    int row = -1;
    int col = -1;
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };
  // The bytes of one update, and where they leave the cursor.
  struct Output {
    std::string bytes;
    Cursor cursor;
  };

  explicit CellWriter(TerminalCapabilities capabilities) : caps_(std::move(capabilities)) {}

  // What turns the terminal's picture `shown` into `cells`, from the
  // cursor where it stands; no bytes when nothing changed. A block of rows
  // that moved by one is scrolled into place when that is shorter. The
  // terminal shows the rows of `view` (rows above it are not written, and
  // the rest stand as many rows higher); the cursor is in screen rows.
  Output Update(const ScreenCells& shown, const ScreenCells& cells, Cursor cursor, Viewport view = {}) const;

 private:
  // The terminal's picture as far as it is known: a row scrolled in is not.
  struct Picture {
    ScreenCells cells;
    std::array<bool, kCells> known;
  };
  // Colours and attributes as sent: palette indexes 0-15 and 0-7.
  struct Pen {
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool bold = false;
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };

  Pen PenOf(std::uint8_t attr) const;
  void SetPen(Pen& pen, const Pen& to, std::string& out) const;
  std::string Move(int row, int col, int toRow, int toCol, int first) const;
  void Write(const ScreenCells& cells, int first, int last, Pen& pen, int& col, std::string& out) const;
  std::string Changes(const Picture& before, const ScreenCells& cells, Cursor& cursor, int first) const;

  TerminalCapabilities caps_;
};

}  // namespace misadose
