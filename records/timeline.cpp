/*
 * Reads a drawn bar into runs and marks in one pass from left to right, and writes the result as
 * text in two forms. ReadTimeline keeps whole columns only; both text forms turn them into hours
 * with ColumnTime and then into words with FormatHours, so a column gets the same time in either.
 */
#include "records/timeline.h"

#include <algorithm>
#include <cstdio>

#include "records/time_scale.h"

namespace misadose {

namespace ts = timescale;

Timeline ReadTimeline(std::string_view cp437) {
  Timeline bar;
  const std::size_t n = std::min(cp437.size(), ts::kScale.size());
  bool open = false;
  TimelineRun run;
  const auto close = [&](int at, bool stop, bool beyond) {
    run.to = at;
    run.stop = stop;
    run.beyond = beyond;
    bar.runs.push_back(run);
    open = false;
  };
  const auto begin = [&](int at, bool start) {
    run = TimelineRun{at, at, start, false, false};
    open = true;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const int c = static_cast<int>(i);
    const char ch = cp437[i];
    if (ch == ts::kStart) {
      // A second start ends the open run one column before it: "├──├──┤" gives the runs 0 to 2 and
      // 3 to 6.
      if (open) close(c - 1, false, false);
      begin(c, true);
    } else if (ch == ts::kDuration) {
      if (!open) begin(c, false);
    } else if (ch == ts::kStop || ch == ts::kBeyond) {
      // With no run open, the end mark alone makes a run of one column, `from` equal to `to` and
      // `start` false.
      if (!open) begin(c, false);
      close(c, ch == ts::kStop, ch == ts::kBeyond);
    } else if (ch == ts::kFatality) {
      // Over the bar or beside it: a run goes on through it.
      bar.fatalities.push_back(c);
    } else {
      // A blank ends a run but leaves `plain` as it is; any other character clears it and ends the
      // run as well.
      if (ch != ' ') bar.plain = false;
      if (open) close(c - 1, false, false);
    }
  }
  if (open) close(static_cast<int>(n) - 1, false, false);
  return bar;
}

// Without the clamp a negative column would turn into a huge unsigned one.
double ColumnTime(int column) { return ts::ColumnHours(static_cast<std::uint32_t>(std::max(column, 0))); }

std::string FormatHours(double hours) {
  // The unit is chosen before rounding, so 47.96 hours comes out as "48h" and not "2d".
  const bool days = hours >= 48;
  // To a tenth, half up (the times are never negative), in whole numbers:
  // no rounding function of the maths library is needed.
  const long long tenths = static_cast<long long>((days ? hours / 24 : hours) * 10 + 0.5);
  char text[32];
  if (tenths % 10 == 0) {
    std::snprintf(text, sizeof text, "%lld%s", tenths / 10, days ? "d" : "h");
  } else {
    std::snprintf(text, sizeof text, "%lld.%lld%s", tenths / 10, tenths % 10, days ? "d" : "h");
  }
  return text;
}

std::string TimelineTimes(const Timeline& timeline) {
  if (timeline.Empty()) return "no timeline";
  std::string out;
  for (const TimelineRun& run : timeline.runs) {
    if (!out.empty()) out += "; ";
    out += "onset " + FormatHours(ColumnTime(run.from)) + ", stop " +
           (run.beyond ? "more than 60d" : FormatHours(ColumnTime(run.to)));
  }
  for (int column : timeline.fatalities)
    out += (out.empty() ? "fatality " : "; fatality ") + FormatHours(ColumnTime(column));
  return out;
}

std::string TimelineInWords(const Timeline& bar) {
  const auto at = [](int column) { return "about " + FormatHours(ColumnTime(column)); };
  std::string out;
  for (const TimelineRun& run : bar.runs) {
    if (!out.empty()) out += "; ";
    out += (run.start ? "start " : "from ") + at(run.from);
    if (run.beyond) {
      out += ", stop more than 60 days";
    } else if (run.stop) {
      out += ", stop " + at(run.to);
    } else if (run.to != run.from) {
      out += ", to " + at(run.to);
    }
  }
  for (int column : bar.fatalities) {
    if (!out.empty()) out += "; ";
    out += "fatality " + at(column);
  }
  return out;
}

}  // namespace misadose
