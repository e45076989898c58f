// Everything a screen draws with and waits on: the screen, the window
// stack and the keyboard over a display and an input source, and the clock
// face that the waits keep running. The program makes one over its
// presenter; a test makes a fresh one over a headless platform.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>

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

  // Find over the screen that waits, where the screen offers it: while
  // `findOffered` is above 0, '/' and F3 in a RunModal call `openFind`
  // (set by the program), and the screen is as it was after it.
  bool OffersFind() const { return findOffered > 0 && openFind != nullptr; }
  // Set when something chosen over a screen leads elsewhere: until the one
  // who set it clears it, every wait answers ESC at once (and the timed
  // waits end), so that each screen goes back the way ESC takes it.
  bool leaving = false;

  Display& display;
  InputSource& input;
  Screen screen;
  Windows windows;
  Keyboard keyboard;
  ClockFace* clock = nullptr;  // none: the waits show no time
  std::function<void()> openFind;
  int findOffered = 0;
};

// Offers Find over the screens that wait while it lives.
class FindOffer {
 public:
  explicit FindOffer(Ui& ui) : ui_(ui) { ++ui_.findOffered; }
  ~FindOffer() { --ui_.findOffered; }
  FindOffer(const FindOffer&) = delete;
  FindOffer& operator=(const FindOffer&) = delete;

 private:
  Ui& ui_;
};

}  // namespace misadose
