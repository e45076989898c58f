/*
 * Checks a timeline and draws it as marks over the columns of the time scale. DrawTimeline runs
 * TimelineProblem first and throws before it writes, so a refused timeline leaves the line as it
 * was.
 */
#include "tools/timeline.h"

#include <cmath>
#include <stdexcept>

#include "records/time_scale.h"

namespace misadose::data {

namespace {
// The messages below spell this limit out as 60 days and 1440 hours, so they must change with it.
constexpr double kScaleEnd = timescale::kLabels.back().hours;
constexpr std::uint32_t kLastColumn = static_cast<std::uint32_t>(timescale::kScale.size() - 1);
}  // namespace

std::string TimelineProblem(const Timeline& t) {
  // NaN has to be caught here: the later comparisons are all false for it and would let it
  // through.
  auto bad = [](double v) { return !std::isfinite(v) || v < 0; };
  if (bad(t.onset)) return "the onset must be a time of 0 hours or more";
  if (bad(t.stop)) return "the stop must be a time of 0 hours or more";
  if (t.onset > kScaleEnd) return "the onset lies beyond the end of the scale (60 days, 1440 hours)";
  if (t.stop < t.onset) return "the stop comes before the onset";
  if (t.fatality) {
    if (bad(*t.fatality)) return "the fatality must be a time of 0 hours or more";
    if (*t.fatality > kScaleEnd) return "the fatality lies beyond the end of the scale (60 days, 1440 hours)";
  }
  return {};
}

void DrawTimeline(std::string& line, std::uint32_t at, const Timeline& t) {
  if (!TimelineProblem(t).empty()) throw std::invalid_argument("timeline cannot be drawn");
  if (line.size() < at + kLastColumn + 1) throw std::invalid_argument("line too short for a timeline");
  bool beyond = t.stop > kScaleEnd;
  std::uint32_t start = timescale::ScaleColumn(t.onset);
  std::uint32_t stop = beyond ? kLastColumn : timescale::ScaleColumn(t.stop);
  // A short span still shows both of its ends.
  if (stop <= start) stop = start + 1;
  line[at + start] = timescale::kStart;
  for (std::uint32_t c = start + 1; c < stop; ++c) line[at + c] = timescale::kDuration;
  line[at + stop] = beyond ? timescale::kBeyond : timescale::kStop;
  // Drawn last, so it replaces the bar or end mark in its column. Nothing requires it to lie
  // between onset and stop.
  if (t.fatality) line[at + timescale::ScaleColumn(*t.fatality)] = timescale::kFatality;
}

}  // namespace misadose::data
