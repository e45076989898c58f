#include "records/timeline.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "text/codepage437.h"

namespace misadose {

// gtest finds it beside the type.
void PrintTo(const TimelineRun& r, std::ostream* os) {
  *os << "{" << r.from << "-" << r.to << (r.start ? " start" : "") << (r.stop ? " stop" : "")
      << (r.beyond ? " beyond" : "") << "}";
}

namespace {

std::string Cp(std::string_view utf8) { return cp437::FromUtf8(utf8).value(); }

TEST(ReadTimeline, FindsTheRunsAndMarksTheScreenDraws) {
  struct Case {
    const char* bar;  // the timeline's characters from scale column 0
    std::vector<TimelineRun> runs;
    std::vector<int> fatalities;
    bool plain = true;
  };
  const Case cases[] = {
      {"    ├─────────────┤", {{4, 18, true, true, false}}, {}},
      {"├─────────────────────────────────────────┤  ", {{0, 42, true, true, false}}, {}},
      {"                      ├─────────────────────>", {{22, 44, true, false, true}}, {}},
      // A short span: both ends side by side.
      {"          ├┤", {{10, 11, true, true, false}}, {}},
      // The fatality mark over the bar: one run goes on through it. Just
      // after its stop, the mark stands beside the run.
      {"              ├─────────√─┤", {{14, 26, true, true, false}}, {24}},
      {"  ├───┤√", {{2, 6, true, true, false}}, {7}},
      // A start overwritten by a mark: the run begins with the bar.
      {"√──┤", {{1, 3, false, true, false}}, {0}},
      // A run the data left open ends where the bar does, and a second
      // start opens a second run.
      {"├──  ├─", {{0, 2, true, false, false}, {5, 6, true, false, false}}, {}},
      {"├──├──┤", {{0, 2, true, false, false}, {3, 6, true, true, false}}, {}},
      // Nothing of a bar, text (no plain timeline), and characters past
      // the scale's 45.
      {"", {}, {}},
      {"   text 12 ", {}, {}, false},
      {"├─┤ x", {{0, 2, true, true, false}}, {}, false},
      {"                                             ├──┤", {}, {}},
  };
  for (const Case& c : cases) {
    const Timeline bar = ReadTimeline(Cp(c.bar));
    EXPECT_EQ(bar.runs, c.runs) << c.bar;
    EXPECT_EQ(bar.fatalities, c.fatalities) << c.bar;
    EXPECT_EQ(bar.plain, c.plain) << c.bar;
    EXPECT_EQ(bar.Empty(), c.runs.empty() && c.fatalities.empty()) << c.bar;
  }
}

TEST(TimelineInWords, SaysWhatTheBarShowsInWords) {
  struct Case {
    const char* bar;
    const char* words;
  };
  const Case cases[] = {
      {"    ├─────────────┤", "start about 2h, stop about 24h"},
      {" ├───┤", "start about 0.5h, stop about 2.7h"},
      {"          ├─────────────────────────────────>", "start about 6h, stop more than 60 days"},
      {"  ├───┤√", "start about 1h, stop about 3.3h; fatality about 4h"},
      {"                          ├───┤", "start about 4d, stop about 8d"},
      {"──", "from about 0h, to about 0.5h"},
      {"       √", "fatality about 4h"},
      // A mark inside the bar: one run, and the mark at its time.
      {"    ├──√──────────┤", "start about 2h, stop about 24h; fatality about 4h"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TimelineInWords(ReadTimeline(Cp(c.bar))), c.words) << c.bar;
}

TEST(TimelineTimes, GivesEachRunsOnsetAndStopAndEachMark) {
  struct Case {
    const char* bar;
    const char* times;
  };
  const Case cases[] = {
      {"          ├───┤", "onset 6h, stop 12h"},
      {"          ├─────────────────────────────────>", "onset 6h, stop more than 60d"},
      {"    ├──√──────────┤", "onset 2h, stop 24h; fatality 4h"},
      {"├──  ├─", "onset 0h, stop 1h; onset 2.7h, stop 3.3h"},
      {"", "no timeline"},
  };
  for (const Case& c : cases) EXPECT_EQ(TimelineTimes(ReadTimeline(Cp(c.bar))), c.times) << c.bar;
}

TEST(FormatHours, HoursBelowTwoDaysThenDaysOneDecimalAtMost) {
  struct Case {
    double hours;
    const char* text;
  };
  for (Case c : {Case{0, "0h"}, Case{0.5, "0.5h"}, Case{1.25, "1.3h"}, Case{1.5, "1.5h"}, Case{2.6667, "2.7h"},
                 Case{47.9, "47.9h"}, Case{48, "2d"}, Case{120, "5d"}, Case{132, "5.5d"}, Case{1440, "60d"}}) {
    EXPECT_EQ(FormatHours(c.hours), c.text) << c.hours;
  }
}

}  // namespace
}  // namespace misadose
