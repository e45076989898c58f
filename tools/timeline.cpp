/*
 * Checks a timeline, finds its columns on the scale and draws it into a line. TimelineProblem
 * comes first on both paths: DrawTimeline throws if it reports anything, and TimesOffScale returns
 * an empty list. Both then take the ends of the bar from ColumnsOf, so the notes about moved times
 * match what is drawn.
 */
#include "tools/timeline.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "records/time_scale.h"

namespace misadose::data {

namespace {
// The messages in TimelineProblem spell this out as 1440 hours and must change with it.
constexpr double kScaleEnd = timescale::kLabels.back().hours;
constexpr std::uint32_t kLastColumn = static_cast<std::uint32_t>(timescale::kScale.size() - 1);
}  // namespace

std::string TimelineProblem(const Timeline& t) {
  // Comparisons with NaN are false, so without the finite test it would slip through the checks
  // that follow.
  auto bad = [](double v) { return !std::isfinite(v) || v < 0; };
  if (bad(t.onset)) return "the onset must be a time of 0 hours or more";
  if (bad(t.stop)) return "the stop must be a time of 0 hours or more";
  if (t.onset > kScaleEnd) return "the onset lies beyond the end of the scale (60 days, 1440 hours)";
  if (t.stop < t.onset) return "the stop comes before the onset";
  if (t.fatality) {
    if (bad(*t.fatality)) return "the fatality must be a time of 0 hours or more";
    // A fatality has no mark for "beyond", so a late one is refused, while a stop past the end is
    // allowed.
    if (*t.fatality > kScaleEnd) return "the fatality lies beyond the end of the scale (60 days, 1440 hours)";
  }
  return {};
}

namespace {

// The columns a timeline is drawn at.
struct Columns {
  bool beyond;
  std::uint32_t start;
  std::uint32_t stop;
};
// From 6 to 6 hours both ends fall in column 10, and the stop moves to 11. An onset at 1440 hours
// lands in column 42, so even then the moved stop stays within the 45 columns.
Columns ColumnsOf(const Timeline& t) {
  const bool beyond = t.stop > kScaleEnd;
  const std::uint32_t start = timescale::ScaleColumn(t.onset);
  std::uint32_t stop = beyond ? kLastColumn : timescale::ScaleColumn(t.stop);
  // A short span still shows both of its ends.
  if (stop <= start) stop = start + 1;
  return {beyond, start, stop};
}

// Hours as a source writes them: no more decimals than needed, at most two.
std::string Hours(double hours) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", hours);
  // "30.00" loses its zeros and then the point. The point also stops the loop, so "100.00" gives
  // "100" and not "1".
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

std::vector<TimeOffScale> TimesOffScale(const Timeline& t) {
  std::vector<TimeOffScale> off;
  if (!TimelineProblem(t).empty()) return off;
  const Columns c = ColumnsOf(t);
  auto look = [&](const char* which, double hours, std::uint32_t column, bool beyond) {
    // Past 60 days the scale's own mark says "more than 60 days": it shows
    // what was written.
    if (beyond) return;
    const double shown = timescale::ColumnHours(column);
    if (std::fabs(shown - hours) > 1e-9) off.push_back({which, hours, column, shown});
  };
  look("onset", t.onset, c.start, false);
  look("stop", t.stop, c.stop, c.beyond);
  if (t.fatality) look("fatality", *t.fatality, timescale::ScaleColumn(*t.fatality), false);
  return off;
}

std::string DescribeOffScale(const TimeOffScale& time) {
  std::string out = std::string(time.which) + " = " + Hours(time.hours) + " h is drawn ";
  if (!time.at) return out + "as more than 60 days (>) at the end of the scale";
  return out + "at " + Hours(*time.at) + "h";
}

void DrawTimeline(std::string& line, std::uint32_t at, const Timeline& t) {
  // Both checks come before the first write, so a throw leaves the line untouched. With `at` 30
  // the line needs 75 characters.
  if (!TimelineProblem(t).empty()) throw std::invalid_argument("timeline cannot be drawn");
  if (line.size() < at + kLastColumn + 1) throw std::invalid_argument("line too short for a timeline");
  const auto [beyond, start, stop] = ColumnsOf(t);
  line[at + start] = timescale::kStart;
  for (std::uint32_t c = start + 1; c < stop; ++c) line[at + c] = timescale::kDuration;
  line[at + stop] = beyond ? timescale::kBeyond : timescale::kStop;
  // Written last, so that the mark replaces whatever part of the bar is in its column.
  if (t.fatality) line[at + timescale::ScaleColumn(*t.fatality)] = timescale::kFatality;
}

}  // namespace misadose::data
