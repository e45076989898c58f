// A timeline as the screens show it: the characters of a toxicity or
// therapy line that stand under the time scale (records/time_scale.h),
// read back into the runs of its bar and the marks on it, by their
// columns on the scale. It is read in one place (ReadTimeline), and the
// report's pictures and words and the data tool's comparison all take it
// from there.
//
// A fatality mark drawn inside a bar stands over one of the bar's
// characters: the bar goes on through it, so the run is one run from its
// start to its stop with the mark at its column. A mark over the start
// (or the stop) takes that end's place, and the run begins (or ends) at
// the bar character next to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace misadose {

// One run of the bar, from its first to its last column: opened by the
// start mark or, where that is missing, by the first bar character;
// closed by the stop mark, by "more than 60 days", or by the first
// character that is no part of a bar.
struct TimelineRun {
  int from = 0;
  int to = 0;
  bool start = false;   // "├" at `from`
  bool stop = false;    // "┤" at `to`
  bool beyond = false;  // ">" at `to`: the run goes on past 60 days
  friend bool operator==(const TimelineRun&, const TimelineRun&) = default;
};

struct Timeline {
  std::vector<TimelineRun> runs;
  std::vector<int> fatalities;  // columns of "√"
  // Whether the characters hold nothing but the bar's own and blanks (a
  // line whose timeline columns hold other text is no timeline to compare).
  bool plain = true;
  bool Empty() const { return runs.empty() && fatalities.empty(); }
};

// Reads the timeline characters (code page 437, column 0 of the scale
// first; at most the 45 of the scale are looked at).
Timeline ReadTimeline(std::string_view cp437);

// The time in hours a column of the scale stands for.
double ColumnTime(int column);

// A time as the program writes it: hours below two days ("1.5h"), days
// from there ("5d"), one decimal at most and none for a whole number.
std::string FormatHours(double hours);

// The timeline as a comparison writes it, each run's onset and stop and
// each mark: "onset 6h, stop 12h; fatality 30h", "onset 6h, stop more than
// 60d"; "no timeline" for an empty one.
std::string TimelineTimes(const Timeline& timeline);

// What the timeline says in words, for those who do not see it: "start
// about 2h, stop about 6h; fatality about 8h". Empty for an empty one.
std::string TimelineInWords(const Timeline& timeline);

}  // namespace misadose
