/*
 * Both conversions walk kLabels to the first interval whose upper end reaches the argument and
 * interpolate linearly inside it, so the labels' hours and columns must rise strictly.
 */
#include "records/time_scale.h"


namespace misadose::timescale {

std::uint32_t ScaleColumn(double hours) {
  if (!(hours > 0)) return 0;  // NaN too
  for (std::size_t i = 1; i < kLabels.size(); ++i) {
    const Label& lo = kLabels[i - 1];
    const Label& hi = kLabels[i];
    if (hours <= hi.hours) {
      // For 9 hours, between 6h (column 10) and 12h (column 14), share is 0.5: 10 + int(0.5 * 4 +
      // 0.5) = 12.
      const double share = (hours - lo.hours) / (hi.hours - lo.hours);
      // Rounded to the nearest column (share is never negative).
      return lo.column + static_cast<std::uint32_t>(share * (hi.column - lo.column) + 0.5);
    }
  }
  return kLabels.back().column;
}

double ColumnHours(std::uint32_t column) {
  for (std::size_t i = 1; i < kLabels.size(); ++i) {
    const Label& lo = kLabels[i - 1];
    const Label& hi = kLabels[i];
    if (column <= hi.column) {
      const double share = static_cast<double>(column - lo.column) / (hi.column - lo.column);
      return lo.hours + share * (hi.hours - lo.hours);
    }
  }
  return kLabels.back().hours;
}

}  // namespace misadose::timescale
