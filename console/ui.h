// Everything a screen draws with and waits on: the screen, the window
// stack and the keyboard over one platform, and the clock face that the
// waits keep running. The program makes one; a test makes a fresh one over
// a headless platform.
#pragma once

#include <functional>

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

  // Find over the screen that waits, where the screen offers it: while
  // `findOffered` is above 0, '/' and F3 in a RunModal call `openFind`
  // (set by the program), and the screen is as it was after it.
  bool OffersFind() const { return findOffered > 0 && openFind != nullptr; }
  // Set when something chosen over a screen leads elsewhere: until the one
  // who set it clears it, every wait answers ESC at once (and the timed
  // waits end), so that each screen goes back the way ESC takes it.
  bool leaving = false;

  Platform& platform;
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
