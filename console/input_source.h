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
  friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// The system's local time now; a leap second shows as :59.
ClockTime LocalClockNow();

// Milliseconds since the start of the minute, in steps of 10, as the
// program's timed waits count them.
constexpr int MsOfMinute(const ClockTime& t) { return (t.second * 100 + t.hundredths) * 10; }

// What a source must do, so that the program's one wait for input
// (console/modal.h: redraw the clock, ask KeyWaiting, again) neither spins
// nor sleeps past a key, and its timed waits end:
//
// - KeyWaiting answers true at once when input waits. With none waiting
//   it is where the program idles: it waits until input arrives or Now()
//   reaches its next second, whichever comes first, and then says whether
//   input came. It does not answer false at once while the clock stands
//   still: the wait would call it again and again. (A wake before then,
//   for a resize or a signal, is allowed now and then; a source that
//   answers so every time costs the program a short sleep per poll, not a
//   spinning core: see WaitForInput.)
// - TakeInput hands over what KeyWaiting saw without waiting; with
//   nothing waiting it waits for input, however long.
// - Now never goes back, and moves on with the time waited: after
//   Sleep(ms), by ms at least. A source whose clock stands still (a test's)
//   moves it when it is slept or when its script says so.
// - Sleep(ms) waits ms and returns, whatever input arrives meanwhile
//   (input stays waiting). The program sleeps only in its timed waits and
//   effects, never to wait for a key: a key is waited for in KeyWaiting,
//   which ends when the key comes.
class InputSource {
 public:
  virtual ~InputSource() = default;

  // True when input was taken in already and waits to be handed over, so
  // that the program takes it without a wait (and shows nothing first).
  virtual bool InputQueued() const { return false; }
  // True if a keystroke (or a mouse event) waits; with none, waits as the
  // contract above says.
  virtual bool KeyWaiting() = 0;
  // Takes the next keystroke or mouse event, waiting for one if none
  // waits. A source without a mouse has only keystrokes.
  virtual Input TakeInput() = 0;

  virtual ClockTime Now() = 0;
  // Waits `ms` milliseconds; the clock moves on by as much.
  virtual void Sleep(std::uint32_t ms) = 0;
  virtual void Bell() = 0;

  // Break handling: while enabled, a break (Ctrl-C on a terminal) ends the
  // program at once with exit code 6. A source that has no break ignores
  // this.
  virtual void SetBreakEnabled(bool /*enabled*/) {}
};

}  // namespace misadose
