// Everything a screen draws with and waits on: the screen, the window
// stack and the keyboard over one platform, and the clock face that the
// waits keep running. The program makes one; a test makes a fresh one over
// a headless platform.
#pragma once

#include "console/keyboard.h"
#include "console/platform.h"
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
  explicit Ui(Platform& p) : platform(p), screen(p), windows(screen), keyboard(p) {}
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  void ShowClock() {
    if (clock != nullptr) clock->Show();
  }

  Platform& platform;
  Screen screen;
  Windows windows;
  Keyboard keyboard;
  ClockFace* clock = nullptr;  // none: the waits show no time
};

}  // namespace misadose
