// The line on row 24 that says a topic's data are damaged: while the topic
// shows, the first damaged file it read is named with what was expected
// there and what was found, in a few words, so that no one takes a list
// cut short or garbled for what the data say. Row 24 is where the hints
// go; the described windows are drawn as ever and the line is written
// over their bottom row only where it stands, between the corners.
#pragma once

#include <array>
#include <span>
#include <string>

#include "console/display.h"
#include "console/ui.h"
#include "records/shelf.h"

namespace misadose {

// The line's text in code page 437, at most kDamageLineWidth characters:
// "tox.cdf is damaged: entry 2 line 1: expected text, found a NUL byte",
// and how many other files are damaged too. Empty when nothing is.
inline constexpr int kDamageLineWidth = kCols - 4;
std::string DamageLineText(std::span<const DamageNote> damage);

// Shows DamageLineText on row 24 at every pass of the waits while it
// lives (it stands in front of the clock face, which it keeps running);
// on going, row 24 is as it was before. Find over the screen runs with the
// program's own clock face (the main loop's), so the line stays off Find's
// window.
class DamageLine final : public ClockFace {
 public:
  DamageLine(Ui& ui, std::span<const DamageNote> damage);
  ~DamageLine() override;
  DamageLine(const DamageLine&) = delete;
  DamageLine& operator=(const DamageLine&) = delete;

  void Show() override;

 private:
  Ui& ui_;
  ClockFace* clock_;
  std::string text_;
  std::array<Cell, kCols> before_{};
};

}  // namespace misadose
