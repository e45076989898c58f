// Two runs of the program side by side, given the same keys (or one of them
// another form of the same keys), whose pictures a test compares: what one
// shows is what the other must show.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "tests/support/pty_terminal.h"
#include "tests/support/screens.h"

namespace misadose::testing {

// Rows [first, first + count) of a terminal, each as its text and then
// its attributes (Attrs), one line each.
inline std::string Picture(const PtyTerminal& t, int first, int count) {
  std::string out;
  for (int r = first; r < first + count; ++r) {
    out += t.Row(r) + "\n" + Attrs(t, r, 0, t.cols()) + "\n";
  }
  return out;
}

struct Twins {
  PtyTerminal& a;
  PtyTerminal& b;
  // The screen row on each one's top row: 1 for a terminal of 24 rows.
  int aFirst = 0;
  int bFirst = 0;

  // Screen rows 1 to 24 (the status line left out), as each shows them.
  std::string PictureA() const { return Picture(a, 1 - aFirst, 24); }
  std::string PictureB() const { return Picture(b, 1 - bFirst, 24); }

  // Pumps both until both have read every key, have been quiet for
  // `quiet` and show the same picture; false if that does not come
  // within `timeout` or one of them ended.
  bool Settle(milliseconds quiet = milliseconds(60), milliseconds timeout = milliseconds(5000)) {
    const Clock::time_point since = Clock::now();
    const Clock::time_point deadline = since + timeout;
    while (Clock::now() < deadline) {
      a.Pump(milliseconds(2));
      b.Pump(milliseconds(2));
      if (a.exitStatus() || b.exitStatus()) return false;
      const Clock::time_point last = std::max({since, a.LastOutputAt(), b.LastOutputAt()});
      if (a.UnreadInput() == 0 && b.UnreadInput() == 0 && Clock::now() - last >= quiet &&
          PictureA() == PictureB()) {
        return true;
      }
    }
    return false;
  }

  // Settles until the first one's picture is no longer `from`: a key
  // whose answer takes a while without output (Find reading its index)
  // would otherwise settle on the picture before it.
  bool SettleChanged(const std::string& from, milliseconds timeout = milliseconds(10'000)) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      if (Settle(milliseconds(60), left) && PictureA() != from) return true;
      if (a.exitStatus() || b.exitStatus()) return false;
    }
    return false;
  }

  std::string Describe() const { return "first:\n" + a.Dump() + "\nsecond:\n" + b.Dump(); }
};

}  // namespace misadose::testing
