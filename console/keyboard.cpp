#include "console/keyboard.h"

namespace misadose {

void Keyboard::InitKeyboard() {
  pending_ = 0;
  pendingValid_ = false;
}

bool Keyboard::KeyPressed() { return platform_.KeyWaiting(); }

std::uint8_t Keyboard::ReadKeyByte() {
  if (pendingValid_) {
    pendingValid_ = false;
    return pending_;
  }
  KeyStroke k = platform_.TakeKey();
  if (k.ch == 0) {
    pending_ = k.scan;
    pendingValid_ = true;
  }
  return k.ch;
}

std::uint8_t Keyboard::ReadKey() {
  std::uint8_t ch = ReadKeyByte();
  if (ch != 0) return ch;
  std::uint8_t s = ReadKeyByte();
  if (s == 3) return 0;
  if (s == 0) return 0x80;
  return static_cast<std::uint8_t>(s - 14 + 128);
}

void Keyboard::EnableBreak() { platform_.SetBreakEnabled(true); }

void Keyboard::DisableBreak() { platform_.SetBreakEnabled(false); }

void Keyboard::ConsoleWrite(char ch) {
  if (ch == '\f') {
    platform_.EraseDisplay();
    return;
  }
  // Anything else is shown at the cursor, which moves on along the row and
  // down the screen, stopping in the bottom-right cell.
  int row = platform_.CursorRow(), col = platform_.CursorCol();
  if (row >= kRows || col >= kCols) return;
  platform_.At(row, col) = Cell{static_cast<std::uint8_t>(ch), 0x07};
  if (++col == kCols && row + 1 < kRows) {
    col = 0;
    ++row;
  }
  platform_.SetCursor(row, col < kCols ? col : kCols - 1);
}

}  // namespace misadose
