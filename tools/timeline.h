// Onset, duration and stop times drawn onto the time scale, for the lines
// of the toxicity and therapy lists. Where a time falls on the scale is
// timescale::ScaleColumn (records/time_scale.h), which the reports use to
// read the bars back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// A time the scale cannot show as written: it is drawn at the column of
// another time (the columns are steps of the scale), or as more than 60
// days.
struct TimeOffScale {
  const char* which;         // "onset", "stop" or "fatality"
  double hours;              // as written (a stop given as a duration: onset + duration)
  std::uint32_t column;      // the scale column it is drawn at, from 0
  std::optional<double> at;  // the time that column stands for; none past the end of the scale
};
// Every time of a timeline that can be drawn that the scale does not show
// as written, in the order onset, stop, fatality.
std::vector<TimeOffScale> TimesOffScale(const Timeline& timeline);
// "stop = 32 h is drawn at 30h", or "... is drawn as more than 60 days".
std::string DescribeOffScale(const TimeOffScale& time);

// Draws the timeline into the 45 characters of `line` from `at` (code page
// 437), over whatever they held. The line must reach that far.
void DrawTimeline(std::string& line, std::uint32_t at, const Timeline& timeline);

}  // namespace misadose::data
