#include "report/bar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "text/codepage437.h"

namespace misadose::report {

// gtest finds it beside the type.
void PrintTo(const BarRun& r, std::ostream* os) {
  *os << "{" << r.from << "-" << r.to << (r.start ? " start" : "") << (r.stop ? " stop" : "") << (r.beyond ? " beyond" : "")
      << "}";
}

namespace {

std::string Cp(std::string_view utf8) { return cp437::FromUtf8(utf8).value(); }

TEST(ReadBar, FindsTheRunsAndMarksTheScreenDraws) {
  struct Case {
    const char* bar;  // the timeline's characters from scale column 0
    std::vector<BarRun> runs;
    std::vector<int> fatalities;
  };
  const Case cases[] = {
      {"    ├─────────────┤", {{4, 18, true, true, false}}, {}},
      {"├─────────────────────────────────────────┤  ", {{0, 42, true, true, false}}, {}},
      {"                      ├─────────────────────>", {{22, 44, true, false, true}}, {}},
      // A short span: both ends side by side.
      {"          ├┤", {{10, 11, true, true, false}}, {}},
      // The fatality mark over the bar, and just after its stop.
      {"              ├─────────√─┤", {{14, 26, true, true, false}}, {24}},
      {"  ├───┤√", {{2, 6, true, true, false}}, {7}},
      // A start overwritten by a mark: the run begins with the bar.
      {"√──┤", {{1, 3, false, true, false}}, {0}},
      // A run the data left open ends where the bar does, and a second
      // start opens a second run.
      {"├──  ├─", {{0, 2, true, false, false}, {5, 6, true, false, false}}, {}},
      {"├──├──┤", {{0, 2, true, false, false}, {3, 6, true, true, false}}, {}},
      // Nothing of a bar, text, and characters past the scale's 45.
      {"", {}, {}},
      {"   text 12 ", {}, {}},
      {"                                             ├──┤", {}, {}},
  };
  for (const Case& c : cases) {
    const Bar bar = ReadBar(Cp(c.bar));
    EXPECT_EQ(bar.runs, c.runs) << c.bar;
    EXPECT_EQ(bar.fatalities, c.fatalities) << c.bar;
    EXPECT_EQ(bar.Empty(), c.runs.empty() && c.fatalities.empty()) << c.bar;
  }
}

TEST(DescribeBar, SaysWhatTheBarShowsInWords) {
  struct Case {
    const char* bar;
    const char* words;
  };
  const Case cases[] = {
      {"    ├─────────────┤", "start about 2 h, stop about 24 h"},
      {" ├───┤", "start about 0.5 h, stop about 2.7 h"},
      {"          ├─────────────────────────────────>", "start about 6 h, stop more than 60 days"},
      {"  ├───┤√", "start about 1 h, stop about 3.3 h; fatality about 4 h"},
      {"                          ├───┤", "start about 4 d, stop about 8 d"},
      {"──", "from about 0 h, to about 0.5 h"},
      {"       √", "fatality about 4 h"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeBar(ReadBar(Cp(c.bar))), c.words) << c.bar;
}

TEST(FormatHours, HoursBelowTwoDaysThenDays) {
  struct Case {
    double hours;
    const char* text;
  };
  for (Case c : {Case{0, "0 h"}, Case{0.5, "0.5 h"}, Case{1.25, "1.3 h"}, Case{47.9, "47.9 h"}, Case{48, "2 d"},
                 Case{120, "5 d"}, Case{132, "5.5 d"}, Case{1440, "60 d"}}) {
    EXPECT_EQ(FormatHours(c.hours), c.text) << c.hours;
  }
}

}  // namespace
}  // namespace misadose::report
