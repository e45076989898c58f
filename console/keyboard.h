// Keyboard input as single key codes, break handling, and the console's
// character output.
//
// An extended key (the keyboard reports character 0 and a scan code s)
// reads as (s - 14 + 128) mod 256, except scan code 0 (0x80) and scan code 3,
// the NUL key (0). So cursor up is 0xBA and cursor down 0xC2.
#pragma once

#include <cstdint>

#include "console/platform.h"

namespace misadose {

inline constexpr std::uint8_t KeyEnter = 13;
inline constexpr std::uint8_t KeyEsc = 27;
inline constexpr std::uint8_t KeyUp = 0xBA;
inline constexpr std::uint8_t KeyDown = 0xC2;

class Keyboard {
 public:
  explicit Keyboard(Platform& platform) : platform_(platform) {}

  void InitKeyboard();
  // True if a keystroke waits; it is not taken.
  bool KeyPressed();
  // One byte of a keystroke: its character, or for an extended key 0 and
  // then, on the next call, its scan code.
  std::uint8_t ReadKeyByte();
  // Waits for one keystroke and returns its key code.
  std::uint8_t ReadKey();

  void EnableBreak();
  void DisableBreak();

  // Writes one character to the console; the form feed erases the display.
  void ConsoleWrite(char ch);

 private:
  Platform& platform_;
  std::uint8_t pending_ = 0;
  bool pendingValid_ = false;
};

}  // namespace misadose
