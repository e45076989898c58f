// What curses reads from the terminal, as the keystrokes the program takes.
//
// curses turns the bytes of a key into one wide character or, for the
// keys its terminal description names (the cursor keys in both their
// forms, the function keys), into one key code. This unit turns either
// into a PC keystroke. It does not include curses: the terminal side hands
// it curses' key codes, so that the decoding is tested without a terminal.
#pragma once

#include <cstdint>
#include <optional>

#include "console/platform.h"

namespace misadose {

// One result of curses' wget_wch: a wide character, or (keyCode) one of
// curses' key codes.
struct CursesInput {
  bool keyCode = false;
  std::uint32_t value = 0;
};

// curses' codes of the keys the program tells apart.
struct CursesKeyCodes {
  std::uint32_t up = 0, down = 0, left = 0, right = 0;
  std::uint32_t home = 0, end = 0, pageUp = 0, pageDown = 0;
  // The corners of the keypad when it is not in numeric mode: Home and
  // PgUp above, End and PgDn below.
  std::uint32_t keypadHome = 0, keypadPageUp = 0, keypadEnd = 0, keypadPageDown = 0;
  std::uint32_t insert = 0, del = 0, backTab = 0, enter = 0, backspace = 0;
  std::uint32_t f1 = 0;  // F2 to F10 follow
};

// The keystroke `input` stands for; none for a key code the program does
// not know or a character code page 437 lacks.
std::optional<KeyStroke> DecodeKey(const CursesKeyCodes& codes, CursesInput input);

// curses' bits of the mouse events the program tells apart.
struct CursesMouseBits {
  std::uint64_t press = 0, click = 0;  // of the first button
  std::uint64_t wheelUp = 0, wheelDown = 0;
};

// One mouse event as curses' getmouse gives it: the cell and the buttons.
struct CursesMouse {
  int row = 0, col = 0;
  std::uint64_t state = 0;
};

// The mouse event `mouse` stands for: a click of the first button (its
// press: the release does nothing) or a notch of the wheel, on a cell of
// the 25x80 screen; none for anything else, or beyond the screen (a larger
// terminal shows the screen in its top left corner).
std::optional<MouseEvent> DecodeMouse(const CursesMouseBits& bits, CursesMouse mouse);

}  // namespace misadose
