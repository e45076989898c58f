/*
 * Reads the wall clock as local time, and blanks a Display's cells and homes its cursor.
 */
#include "console/platform.h"

#include <time.h>

#include <algorithm>

namespace misadose {

ClockTime LocalClockNow() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local {};
  ::localtime_r(&ts.tv_sec, &local);
  ClockTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // tm_sec can be 60 in a leap second, so it is held at 59.
  t.second = std::min(local.tm_sec, 59);
  t.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  return t;
}

void Display::EraseDisplay() {
  Cells().fill(Cell{' ', 0x07});
  SetCursor(0, 0);
}

}  // namespace misadose
