// Onset, duration and stop times drawn onto the time scale, for the lines
// of the toxicity and therapy lists. The scale is not linear: between two
// neighbouring labels a time falls in proportion to its hours, and the
// labels stand at their own columns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace misadose::data {

// Times in hours. A stop past 60 days draws the bar to the end of the
// scale with the "more than 60 days" mark.
struct Timeline {
  double onset = 0;
  double stop = 0;
  std::optional<double> fatality;  // marked with the fatality symbol
};

// The scale column of a time from 0 to 60 days.
std::uint32_t ScaleColumn(double hours);

// Why the timeline cannot be drawn, or empty when it can.
std::string TimelineProblem(const Timeline& timeline);

// Draws the timeline into the 45 characters of `line` from `at` (code page
// 437), over whatever they held. The line must reach that far.
void DrawTimeline(std::string& line, std::uint32_t at, const Timeline& timeline);

}  // namespace misadose::data
