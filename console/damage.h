// What a presenter showed last, to show no more than the cells that changed
// since. The terminal side sends the changed cells to the terminal; a
// presenter that draws the cells elsewhere uses it the same way.
#pragma once

#include "console/display.h"

namespace misadose {

class ScreenDamage {
 public:
  // Whether the shown picture is known: not before the first Take, nor
  // after Forget.
  bool Known() const { return known_; }
  // The picture shown, as far as it is known.
  const ScreenCells& Shown() const { return shown_; }
  // What was shown is gone (a repaint from a cleared screen, a resize):
  // the next Take hands over every cell.
  void Forget() { known_ = false; }

  // Hands each cell of `cells` that differs from the picture shown (every
  // cell while that is not known) to changed(index, cell), in the order of
  // the cells, and takes `cells` as shown. Returns how many it handed over.
  template <typename OnChanged>
  int Take(const ScreenCells& cells, OnChanged&& changed) {
    int count = 0;
    for (int i = 0; i < kCells; ++i) {
      const std::size_t u = static_cast<std::size_t>(i);
      if (known_ && cells[u] == shown_[u]) continue;
      shown_[u] = cells[u];
      changed(i, cells[u]);
      ++count;
    }
    known_ = true;
    return count;
  }

 private:
  ScreenCells shown_{};
  bool known_ = false;
};

}  // namespace misadose
