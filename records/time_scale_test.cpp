/*
 * Checks the two conversions of the time scale against the label table, against times worked out
 * by hand and against each other, including arguments beyond both ends of the scale.
 */
#include "records/time_scale.h"

#include <gtest/gtest.h>

namespace misadose::timescale {
namespace {

TEST(ScaleColumn, EachLabelTimeFallsOnItsLabel) {
  for (const Label& label : kLabels) {
    EXPECT_EQ(ScaleColumn(label.hours), label.column) << label.text;
  }
}

TEST(ScaleColumn, TimesBetweenLabelsFallInProportion) {
  struct Case {
    double hours;
    std::uint32_t column;
  };
  // 1000 hours lies between 30d (720, column 38) and 60d (1440, column 42): 280 / 720 * 4 is about
  // 1.56, which rounds to 2, giving column 40.
  for (Case c :
       {Case{1, 2}, Case{0.4, 1}, Case{3, 6}, Case{9, 12}, Case{36, 20}, Case{72, 24}, Case{1000, 40}, Case{-5, 0},
        Case{2000, 42}}) {
    EXPECT_EQ(ScaleColumn(c.hours), c.column) << c.hours << " hours";
  }
}

TEST(ColumnHours, ReadsAColumnBackAsTheTimeDrawnThere) {
  // Every column up to "60d" comes back to itself, and the times grow with
  // the columns; the labels' columns give their own times.
  for (std::uint32_t c = 0; c <= kLabels.back().column; ++c) {
    EXPECT_EQ(ScaleColumn(ColumnHours(c)), c) << "column " << c;
    if (c > 0) {
      EXPECT_GT(ColumnHours(c), ColumnHours(c - 1)) << "column " << c;
    }
  }
  for (const Label& label : kLabels) EXPECT_EQ(ColumnHours(label.column), label.hours) << label.text;
  struct Case {
    std::uint32_t column;
    double hours;
  };
  for (Case c : {Case{1, 0.5}, Case{2, 1}, Case{7, 4}, Case{20, 36}, Case{27, 120}, Case{43, 1440}, Case{44, 1440},
                 Case{200, 1440}}) {
    // Column 27 is a quarter of the way from 4d (column 26) to 8d (column 30): 96 + 0.25 * 96 =
    // 120 hours.
    EXPECT_DOUBLE_EQ(ColumnHours(c.column), c.hours) << "column " << c.column;
  }
}

}  // namespace
}  // namespace misadose::timescale
