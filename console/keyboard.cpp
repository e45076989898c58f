#include "console/keyboard.h"

namespace misadose {

bool Keyboard::KeyPressed() {
  if (input_.InputQueued()) return true;
  display_.Present();
  return input_.KeyWaiting();
}

KeyStroke Keyboard::ReadKey() {
  for (;;) {
    const Input in = ReadInput();
    if (in.IsKey() && !in.pasted) return in.key;
  }
}

Input Keyboard::ReadInput() {
  if (!input_.InputQueued()) display_.Present();
  return input_.TakeInput();
}

void Keyboard::EnableBreak() { input_.SetBreakEnabled(true); }

void Keyboard::DisableBreak() { input_.SetBreakEnabled(false); }

void Keyboard::ConsoleWrite(char ch) {
  if (ch == '\f') {
    display_.EraseDisplay();
    return;
  }
  // Anything else is shown at the cursor, which moves on along the row and
  // down the screen, stopping in the bottom-right cell.
  int row = display_.CursorRow(), col = display_.CursorCol();
  if (row >= kRows || col >= kCols) return;
  display_.At(row, col) = Cell{static_cast<std::uint8_t>(ch), 0x07};
  if (++col == kCols && row + 1 < kRows) {
    col = 0;
    ++row;
  }
  display_.SetCursor(row, col < kCols ? col : kCols - 1);
}

}  // namespace misadose
