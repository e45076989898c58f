// The seam between the program and the machine it runs on.
//
// The program sees a 25x80 mirror of character cells with a cursor, a
// keyboard that delivers PC keystrokes (character byte and scan code) and,
// where there is one, the mouse, a clock and a sleep; the data files are apart (records/data_files.h). The
// terminal side shows the mirror through curses; the headless side keeps it
// in memory for tests, with scripted keys and a clock that only sleeps
// advance.
#pragma once

#include <array>
#include <cstdint>

#include "console/input.h"
#include "console/keys.h"

namespace misadose {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kCells = kRows * kCols;

// One screen cell: a code page 437 character and a PC text attribute
// (foreground low nibble, background bits 4-6, blink bit 7).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};
using ScreenCells = std::array<Cell, kCells>;

// Local date and time of day.
struct ClockTime {
  int year = 1995, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The system's local time now; a leap second shows as :59.
ClockTime LocalClockNow();

// Milliseconds since the start of the minute, in steps of 10, as the
// program's timed waits count them.
constexpr int MsOfMinute(const ClockTime& t) { return (t.second * 100 + t.hundredths) * 10; }

class Platform {
 public:
  virtual ~Platform() = default;

  // The screen mirror. Writes land here; the terminal shows them the next
  // time the program waits.
  ScreenCells& Cells() { return cells_; }
  const ScreenCells& Cells() const { return cells_; }
  Cell& At(int row, int col) { return cells_[static_cast<std::size_t>(row * kCols + col)]; }
  const Cell& At(int row, int col) const { return cells_[static_cast<std::size_t>(row * kCols + col)]; }

  // The text cursor, absolute. It is never shown; the cursor-based writes
  // of the screen work at it.
  void SetCursor(int row, int col) {
    cursorRow_ = row;
    cursorCol_ = col;
  }
  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }

  virtual void Bell() = 0;
  // The console's erase-display: every cell blank in 0x07, cursor home.
  void EraseDisplay();

  // True if a keystroke (or a mouse event) waits. With none waiting, this
  // is where the program idles: the terminal side shows the mirror and may
  // wait until a key arrives or the clock reaches its next second.
  virtual bool KeyWaiting() = 0;
  // Takes the next keystroke, waiting for one if none waits; a platform
  // with a mouse passes over its events.
  virtual KeyStroke TakeKey() = 0;
  // Takes the next keystroke or mouse event, waiting for one if none waits.
  // A platform without a mouse has only keystrokes.
  virtual Input TakeInput() { return TakeKey(); }

  virtual ClockTime Now() = 0;
  // Waits `ms` milliseconds (the terminal side shows the mirror first).
  virtual void Sleep(std::uint32_t ms) = 0;

  // Break handling: while enabled, a break (Ctrl-C on a terminal) ends the
  // process at once with exit code 6.
  virtual void SetBreakEnabled(bool enabled) = 0;

 private:
  ScreenCells cells_{};
  int cursorRow_ = 0;
  int cursorCol_ = 0;
};

}  // namespace misadose
