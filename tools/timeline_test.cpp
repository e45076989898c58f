/*
 * Pins down the drawn characters, the problem texts and the notes for times moved to another
 * column. Each test runs through a table of cases, whose expected values rest on the 45-column
 * scale spelled out at the end of the first test.
 */
#include "tools/timeline.h"

#include <gtest/gtest.h>

#include "text/codepage437.h"
#include "records/time_scale.h"

namespace misadose::data {
namespace {

// The 45 characters from `at`, as the screen shows them.
std::string Drawn(const Timeline& t) {
  // Leaves 30 characters before the timeline and 5 after it, so that a write outside its 45 shows
  // up. Code page 437 has one byte a column, so the line is cut before it is converted.
  std::string line(80, ' ');
  DrawTimeline(line, 30, t);
  EXPECT_EQ(line.substr(0, 30), std::string(30, ' '));
  EXPECT_EQ(line.substr(75), std::string(5, ' '));
  return cp437::ToUtf8(line.substr(30, 45));
}

TEST(DrawTimeline, DrawsStartBarAndStopUnderTheScale) {
  struct Case {
    Timeline timeline;
    const char* drawn;
  };
  // The 60d label begins in column 42, so a stop at 1440 leaves two blanks, while 2000 runs on to
  // column 44. The fatality at 72 replaces the bar character in column 24.
  const Case cases[] = {
      {{2, 24, {}}, "    ├─────────────┤                          "},
      {{0, 1440, {}}, "├─────────────────────────────────────────┤  "},
      {{48, 2000, {}}, "                      ├─────────────────────>"},
      {{6, 6, {}}, "          ├┤                                 "},
      {{12, 96, {72}}, "              ├─────────√─┤                  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Drawn(c.timeline), c.drawn) << c.timeline.onset << " to " << c.timeline.stop;
  }
  // The scale the timelines line up with, for reading the table above.
  EXPECT_EQ(cp437::ToUtf8(timescale::kScale.view()), "0h──2h────6h──12h─24h─48h─4d──8d──16d─30d─60d");
}

TEST(TimelineProblem, NamesWhatCannotBeDrawn) {
  struct Case {
    Timeline timeline;
    const char* problem;
  };
  // The checks after the loop pick rows 0 and 4 by index, so new rows belong at the end.
  const Case cases[] = {
      {{-1, 2, {}}, "the onset must be a time of 0 hours or more"},
      {{5, 2, {}}, "the stop comes before the onset"},
      {{1500, 1600, {}}, "the onset lies beyond the end of the scale (60 days, 1440 hours)"},
      {{1, 2, {2000}}, "the fatality lies beyond the end of the scale (60 days, 1440 hours)"},
      {{1, 2, {}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TimelineProblem(c.timeline), c.problem);
  std::string line(80, ' ');
  EXPECT_THROW(DrawTimeline(line, 30, cases[0].timeline), std::invalid_argument);
  std::string shortLine(60, ' ');
  // Row 4 can be drawn, so only the length, 60 where 75 are needed, can cause this throw.
  EXPECT_THROW(DrawTimeline(shortLine, 30, cases[4].timeline), std::invalid_argument);
}

TEST(TimesOffScale, NamesEachTimeDrawnElsewhereAndWhere) {
  struct Case {
    Timeline timeline;
    std::vector<std::string> notes;  // DescribeOffScale, then the column
  };
  // From 24 to 48 hours a column is 6 hours, so 32 falls on 30 in column 19. From 2 to 6 it is two
  // thirds of an hour, which puts column 6 at 3.33.
  const Case cases[] = {
      {{2, 24, {}}, {}},
      {{0, 32, {}}, {"stop = 32 h is drawn at 30h/19"}},
      {{1, 3, {}}, {"stop = 3 h is drawn at 3.33h/6"}},
      {{6, 6, {}}, {"stop = 6 h is drawn at 7.5h/11"}},
      {{48, 2000, {}}, {}},
      {{12, 96, {73}}, {"fatality = 73 h is drawn at 72h/24"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    for (const TimeOffScale& t : TimesOffScale(c.timeline)) notes.push_back(DescribeOffScale(t) + "/" + std::to_string(t.column));
    EXPECT_EQ(notes, c.notes) << c.timeline.onset << " to " << c.timeline.stop;
  }
  EXPECT_TRUE(TimesOffScale({-1, 2, {}}).empty()) << "a timeline that cannot be drawn is an error, not a note";
}

}  // namespace
}  // namespace misadose::data
