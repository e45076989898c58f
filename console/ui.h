// Everything a screen draws with and waits on: the screen, the window
// stack and the keyboard over a display and an input source, and the clock
// face that the waits keep running. The program makes one over its
// presenter; a test makes a fresh one over a headless platform.
#pragma once

#include <concepts>
#include <cstdint>

#include "console/display.h"
#include "console/input_source.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/windows.h"

namespace misadose {

// What shows the time: the waits redraw it while they wait (the program's
// status line on row 0).
class ClockFace {
 public:
  virtual ~ClockFace() = default;
  virtual void Show() = 0;
};

struct Ui {
  Ui(Display& d, InputSource& in) : display(d), input(in), screen(d, in), windows(screen), keyboard(d, in) {}
  // Over one object that is both (the terminal side, the headless one).
  template <typename Both>
    requires std::derived_from<Both, Display> && std::derived_from<Both, InputSource>
  explicit Ui(Both& both) : Ui(static_cast<Display&>(both), static_cast<InputSource&>(both)) {}
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  void ShowClock() {
    if (clock != nullptr) clock->Show();
  }
  ClockTime Now() { return input.Now(); }
  // Shows what was drawn, then waits `ms` milliseconds.
  void Sleep(std::uint32_t ms) {
    display.Present();
    input.Sleep(ms);
  }

  Display& display;
  InputSource& input;
  Screen screen;
  Windows windows;
  Keyboard keyboard;
  ClockFace* clock = nullptr;  // none: the waits show no time
};

}  // namespace misadose
