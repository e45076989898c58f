// Keyboard input, break handling, and the console's character output.
#pragma once

#include "console/keys.h"
#include "console/platform.h"

namespace misadose {

class Keyboard {
 public:
  explicit Keyboard(Platform& platform) : platform_(platform) {}

  // True if a keystroke waits; it is not taken. With none waiting this is
  // where the program idles (Platform::KeyWaiting).
  bool KeyPressed();
  // Waits for one keystroke and takes it; its Code() is the key code.
  KeyStroke ReadKey();
  // Waits for one keystroke or mouse event and takes it.
  Input ReadInput();

  void EnableBreak();
  void DisableBreak();

  // Writes one character to the console; the form feed erases the display.
  void ConsoleWrite(char ch);

 private:
  Platform& platform_;
};

}  // namespace misadose
