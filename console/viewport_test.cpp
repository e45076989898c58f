/*
 * Checks how a terminal's size decides which screen rows show, and that drawing and mouse
 * positions use the same row offset in opposite directions. The first test covers the sizes around
 * both limits, the second maps rows out and mouse cells back.
 */
#include "console/viewport.h"

#include <gtest/gtest.h>

namespace misadose {
namespace {

using A = MouseEvent::Action;

// Rows and columns must both suffice: 24 by 79 fails on its columns alone, and a size that does
// not fit keeps firstRow at 0.
TEST(Viewport, TwentyFourRowsLeaveOutTheStatusLineAndSmallerShowNothing) {
  const struct {
    int rows, cols;
    bool fits;
    int firstRow;
  } cases[] = {
      {25, 80, true, 0}, {40, 132, true, 0}, {24, 80, true, 1}, {24, 200, true, 1},
      {23, 80, false, 0}, {24, 79, false, 0}, {25, 79, false, 0}, {0, 0, false, 0},
  };
  for (const auto& c : cases) {
    const Viewport v = Viewport::ForTerminal(c.rows, c.cols);
    EXPECT_EQ(v.fits, c.fits) << c.cols << "x" << c.rows;
    EXPECT_EQ(v.firstRow, c.firstRow) << c.cols << "x" << c.rows;
  }
}

TEST(Viewport, RowsOnTheTerminalAndBack) {
  const Viewport full = Viewport::ForTerminal(25, 80);
  // Here firstRow is 25 - 24 = 1, so screen row 7 stands on terminal row 6.
  const Viewport short24 = Viewport::ForTerminal(24, 80);
  const Viewport none = Viewport::ForTerminal(20, 60);
  EXPECT_TRUE(full.Shows(0));
  EXPECT_TRUE(full.Shows(24));
  EXPECT_FALSE(short24.Shows(0));
  EXPECT_TRUE(short24.Shows(1));
  EXPECT_TRUE(short24.Shows(24));
  EXPECT_FALSE(none.Shows(5));
  EXPECT_EQ(full.TerminalRow(7), 7);
  EXPECT_EQ(short24.TerminalRow(7), 6);

  // A mouse event on a terminal cell lands on the screen cell shown there.
  EXPECT_EQ(full.OnScreen(A::kClick, 7, 3), (MouseEvent{A::kClick, 7, 3}));
  EXPECT_EQ(short24.OnScreen(A::kClick, 6, 3), (MouseEvent{A::kClick, 7, 3}));
  EXPECT_EQ(short24.OnScreen(A::kWheelDown, 23, 79), (MouseEvent{A::kWheelDown, 24, 79}));
  EXPECT_EQ(short24.OnScreen(A::kClick, 0, 0), (MouseEvent{A::kClick, 1, 0}));
  // Beyond the screen on a larger terminal, or with nothing shown: none.
  EXPECT_EQ(full.OnScreen(A::kClick, 25, 3), std::nullopt);
  EXPECT_EQ(full.OnScreen(A::kClick, 3, 80), std::nullopt);
  // Terminal row 24 would be screen row 25, one past the last.
  EXPECT_EQ(short24.OnScreen(A::kClick, 24, 3), std::nullopt);
  EXPECT_EQ(full.OnScreen(A::kClick, -1, 3), std::nullopt);
  EXPECT_EQ(none.OnScreen(A::kClick, 3, 3), std::nullopt);
}

}  // namespace
}  // namespace misadose
