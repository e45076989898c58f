// Keyboard input, break handling, and the console's character output.
//
// Every wait for input goes through here, and each shows the display's
// changes first (Display::Present), unless input taken in already waits:
// keys typed ahead are answered without showing the pictures between them.
#pragma once

#include <concepts>

#include "console/display.h"
#include "console/input_source.h"
#include "console/keys.h"

namespace misadose {

class Keyboard {
 public:
  Keyboard(Display& display, InputSource& input) : display_(display), input_(input) {}
  template <typename Both>
    requires std::derived_from<Both, Display> && std::derived_from<Both, InputSource>
  explicit Keyboard(Both& both) : Keyboard(static_cast<Display&>(both), static_cast<InputSource&>(both)) {}

  // True if a keystroke waits; it is not taken. With none waiting this is
  // where the program idles (InputSource::KeyWaiting).
  bool KeyPressed();
  // Waits for one keystroke typed (not pasted) and takes it; its Code() is
  // the key code.
  KeyStroke ReadKey();
  // Waits for one keystroke or mouse event and takes it.
  Input ReadInput();

  void EnableBreak();
  void DisableBreak();

  // Writes one character to the console; the form feed erases the display.
  void ConsoleWrite(char ch);

 private:
  Display& display_;
  InputSource& input_;
};

}  // namespace misadose
