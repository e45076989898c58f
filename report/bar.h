// A timeline read back from the characters the screens show: the runs of
// the bar and the marks on it, by their columns on the time scale
// (records/time_scale.h), and the times those columns stand for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace misadose::report {

// One run of the bar, from its first to its last column: opened by the
// start mark or, where that is missing, by the first bar character;
// closed by the stop mark, by "more than 60 days", or by the first
// character that is not part of a bar.
struct BarRun {
  int from = 0;
  int to = 0;
  bool start = false;   // "├" at `from`
  bool stop = false;    // "┤" at `to`
  bool beyond = false;  // ">" at `to`: the run goes on past 60 days
  friend bool operator==(const BarRun&, const BarRun&) = default;
};

struct Bar {
  std::vector<BarRun> runs;
  std::vector<int> fatalities;  // columns of "√"
  bool Empty() const { return runs.empty() && fatalities.empty(); }
};

// Reads the timeline characters (code page 437, column 0 of the scale
// first; at most the 45 of the scale are looked at).
Bar ReadBar(std::string_view cp437);

// A time as the reports write it: hours below two days ("1.5 h"), days
// from there ("5 d"), one decimal at most.
std::string FormatHours(double hours);

// What the bar says in words, for those who do not see it: "start about
// 2 h, stop about 6 h; fatality about 8 h". Empty for an empty bar.
std::string DescribeBar(const Bar& bar);

}  // namespace misadose::report
