// What the program draws on: a 25x80 mirror of character cells with a
// cursor, and "present", which shows the user what changed in the mirror
// since the last showing. The program writes into the mirror at any time;
// it presents before every wait (console/keyboard.h, Ui::Sleep), so what a
// screen drew shows while the program waits for the user, and not before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

class Display {
 public:
  virtual ~Display() = default;

  // The screen mirror.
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

  // The console's erase-display: every cell blank in 0x07, cursor home.
  void EraseDisplay();

  // Shows what changed in the mirror since the last call (a presenter
  // keeps a ScreenDamage for that); nothing when nothing did.
  virtual void Present() = 0;

 private:
  ScreenCells cells_{};
  int cursorRow_ = 0;
  int cursorCol_ = 0;
};

}  // namespace misadose
