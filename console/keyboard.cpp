#include "console/keyboard.h"

namespace misadose {

bool Keyboard::KeyPressed() { return platform_.KeyWaiting(); }

KeyStroke Keyboard::ReadKey() { return platform_.TakeKey(); }

Input Keyboard::ReadInput() { return platform_.TakeInput(); }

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
