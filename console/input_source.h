// Where the program's input and time come from: keystrokes and mouse
// events, the clock, a sleep, the bell, and the break. The terminal side
// reads them from the terminal; the headless side from a script, with a
// clock that only sleeps and the script move.
#pragma once

#include <cstdint>

#include "console/input.h"
#include "console/keys.h"

namespace misadose {

// Local date and time of day.
struct ClockTime {
  int year = 1995, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The system's local time now; a leap second shows as :59.
ClockTime LocalClockNow();

// Milliseconds since the start of the minute, in steps of 10, as the
// program's timed waits count them.
constexpr int MsOfMinute(const ClockTime& t) { return (t.second * 100 + t.hundredths) * 10; }

class InputSource {
 public:
  virtual ~InputSource() = default;

  // True when input was taken in already and waits to be handed over, so
  // that the program takes it without a wait (and shows nothing first).
  virtual bool InputQueued() const { return false; }
  // True if a keystroke (or a mouse event) waits. With none waiting, this
  // is where the program idles: the source may wait until input arrives
  // or the clock reaches its next second.
  virtual bool KeyWaiting() = 0;
  // Takes the next keystroke or mouse event, waiting for one if none
  // waits. A source without a mouse has only keystrokes.
  virtual Input TakeInput() = 0;
  // Takes the next keystroke typed; mouse events and pasted text before it
  // are passed over.
  KeyStroke TakeKey() {
    for (;;) {
      const Input in = TakeInput();
      if (in.IsKey() && !in.pasted) return in.key;
    }
  }

  virtual ClockTime Now() = 0;
  // Waits `ms` milliseconds.
  virtual void Sleep(std::uint32_t ms) = 0;
  virtual void Bell() = 0;

  // Break handling: while enabled, a break (Ctrl-C on a terminal) ends the
  // program at once with exit code 6. A source that has no break ignores
  // this.
  virtual void SetBreakEnabled(bool /*enabled*/) {}
};

}  // namespace misadose
