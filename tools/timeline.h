// Onset, duration and stop times drawn onto the time scale, for the lines
// of the toxicity and therapy lists. Where a time falls on the scale is
// timescale::ScaleColumn (records/time_scale.h), which the reports use to
// read the bars back.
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

// Why the timeline cannot be drawn, or empty when it can.
std::string TimelineProblem(const Timeline& timeline);

// Draws the timeline into the 45 characters of `line` from `at` (code page
// 437), over whatever they held. The line must reach that far.
void DrawTimeline(std::string& line, std::uint32_t at, const Timeline& timeline);

}  // namespace misadose::data
