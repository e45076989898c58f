// Row 0 of the screen: today's date and the time of day, centred. There is
// no timer: every waiting loop redraws it on each pass, so the seconds tick
// while the program waits. Also the clock reading the texts come from, and
// the program's two timed waits.
#pragma once

#include <cstdint>
#include <span>

#include "console/platform.h"
#include "console/screen.h"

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

class StatusLine {
 public:
  StatusLine(Platform& platform, Screen& screen) : platform_(platform), screen_(screen) {}

  void GetClock(ClockReading& r);
  // "March 7, 1995"
  void DateText(std::span<char> s);
  // " 9:05:07"
  void TimeText(std::span<char> s);
  void ShowStatusLine();
  // Waits until the clock's seconds value has changed n times.
  void WaitSeconds(std::uint16_t n);
  // The same, redrawing the status line on every pass.
  void WaitSecondsShowingTime(std::uint16_t n);

 private:
  void Wait(std::uint16_t n, bool showTime);

  Platform& platform_;
  Screen& screen_;
  ClockReading reading_{};
};

}  // namespace misadose
