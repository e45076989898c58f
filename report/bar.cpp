/*
 * Reads a timeline's code page 437 characters into runs and marks by column, and puts them into
 * words. ReadBar passes over the columns once with at most one run open; DescribeBar turns the
 * columns into hours through ColumnHours and has FormatHours write them.
 */
#include "report/bar.h"

#include <cmath>
#include <cstdio>

#include "records/time_scale.h"

namespace misadose::report {

namespace ts = timescale;

Bar ReadBar(std::string_view cp437) {
  Bar bar;
  const std::size_t n = std::min(cp437.size(), ts::kScale.size());
  bool open = false;
  BarRun run;
  // Needs an open run: after an earlier close, `run` still holds the old one and would be pushed
  // again.
  const auto close = [&](int at, bool stop, bool beyond) {
    run.to = at;
    run.stop = stop;
    run.beyond = beyond;
    bar.runs.push_back(run);
    open = false;
  };
  const auto begin = [&](int at, bool start) {
    run = BarRun{at, at, start, false, false};
    open = true;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const int c = static_cast<int>(i);
    const char ch = cp437[i];
    if (ch == ts::kStart) {
      // A start inside an open run ends that run one column earlier: "├──├──┤" gives 0 to 2 and 3
      // to 6.
      if (open) close(c - 1, false, false);
      begin(c, true);
    } else if (ch == ts::kDuration) {
      if (!open) begin(c, false);
    } else if (ch == ts::kStop || ch == ts::kBeyond) {
      if (!open) begin(c, false);
      close(c, ch == ts::kStop, ch == ts::kBeyond);
    } else if (ch == ts::kFatality) {
      // Drawn over the bar or beside it; a bar goes on through it.
      bar.fatalities.push_back(c);
    } else if (open) {
      close(c - 1, false, false);
    }
  }
  if (open) close(static_cast<int>(n) - 1, false, false);
  return bar;
}

std::string FormatHours(double hours) {
  // The unit is chosen before rounding, so 47.96 gives "48 h", not "2 d".
  const bool days = hours >= 48;
  // To a tenth, half up (the times are never negative).
  const double value = static_cast<double>(static_cast<long long>((days ? hours / 24 : hours) * 10 + 0.5)) / 10;
  char text[32];
  if (value == std::floor(value)) {
    std::snprintf(text, sizeof text, "%.0f %s", value, days ? "d" : "h");
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", value, days ? "d" : "h");
  }
  return text;
}

// Runs come first and fatalities after them, whatever their columns: "√──┤" starts with "from",
// though its fatality is in column 0.
std::string DescribeBar(const Bar& bar) {
  const auto at = [](int column) { return "about " + FormatHours(ts::ColumnHours(static_cast<std::uint32_t>(column))); };
  std::string out;
  for (const BarRun& run : bar.runs) {
    if (!out.empty()) out += "; ";
    if (run.start) {
      out += "start " + at(run.from);
    } else {
      out += "from " + at(run.from);
    }
    if (run.beyond) {
      out += ", stop more than 60 days";
    } else if (run.stop) {
      out += ", stop " + at(run.to);
    } else if (run.to != run.from) {
      // A run of a single column with no closing mark gets no end, which would only repeat its
      // first time.
      out += ", to " + at(run.to);
    }
  }
  for (int column : bar.fatalities) {
    if (!out.empty()) out += "; ";
    out += "fatality " + at(column);
  }
  return out;
}

}  // namespace misadose::report
