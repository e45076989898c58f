// Row 0 of the screen: today's date and the time of day, centred. There is
// no timer: it is the clock face of the console, which the waits redraw on
// each pass, so the seconds tick while the program waits. Also the clock
// reading the texts come from.
#pragma once

#include <cstdint>
#include <span>

#include "console/platform.h"
#include "console/screen.h"
#include "console/ui.h"

namespace misadose {

struct ClockReading {
  // ((year - 1900) * 16 + month) * 32 + day, kept in 16 bits: bits 15-9
  // hold year - 1900 and so cover only 1900 to 2027.
  std::uint16_t packedDate = 0;
  std::uint16_t minuteOfDay = 0;  // hour * 60 + minute
  std::uint16_t msOfMinute = 0;   // milliseconds into the minute, in steps of 10
  // The full year, which the packed date cannot hold after 2027; the date
  // text uses this one.
  int year = 1900;
};

// The status line of one console: the clock face its waits redraw for as
// long as the status line lives.
class StatusLine final : public ClockFace {
 public:
  explicit StatusLine(Ui& ui);
  ~StatusLine() override;
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  void GetClock(ClockReading& r);
  // "March 7, 1995"
  void DateText(std::span<char> s);
  // " 9:05:07"
  void TimeText(std::span<char> s);
  void ShowStatusLine();

  void Show() override { ShowStatusLine(); }

 private:
  Ui& ui_;
  ClockFace* previous_;
  ClockReading reading_{};
};

}  // namespace misadose
