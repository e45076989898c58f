/*
 * Checks boxes, waits and the heading effect against a headless console by reading its cells back
 * as text and as one attribute sign per cell. Each test starts from a screen full of bright x, so
 * a cell written by mistake, or one left out, shows up. Times are read from the console's own
 * clock, which SetClock sets and from which it counts elapsed time anew.
 */
#include "frontmatter/effects.h"

#include <gtest/gtest.h>

#include <string>

#include "console/headless_platform.h"

namespace misadose {
namespace {

class EffectsTest : public ::testing::Test {
 protected:
  // Neither x nor 0x0F is something DrawBox writes, so what it left alone can be told from what it
  // blanked.
  EffectsTest() {
    for (Cell& c : p.Cells()) c = Cell{'x', 0x0F};
  }
  HeadlessPlatform p;
  Ui ui{p};
};

TEST_F(EffectsTest, DrawBoxDrawsADoubleLineBoxWithABlankInside) {
  DrawBox(ui, Rect{0, 2, 3, 9}, false);
  EXPECT_EQ(p.Rows(0, 3, 2, 8),
            "╔══════╗\n"
            "║      ║\n"
            "║      ║\n"
            "╚══════╝");
  for (int r = 0; r <= 3; ++r) EXPECT_EQ(p.Attrs(r, 2, 8), "........") << "row " << r;
  EXPECT_EQ(p.Text(1, 0, 2) + p.Text(1, 10, 2), "xxxx") << "nothing outside the corners";
  EXPECT_EQ(p.Text(4, 2, 8), "xxxxxxxx");
}

// The box is five columns wide and six are blanked, 25 to 30; the x at 24 and 31 must survive.
// Attribute 0 tells erased cells from the box's blank inside.
TEST_F(EffectsTest, DrawBoxEraseBlanksOneColumnMoreThanTheBox) {
  DrawBox(ui, Rect{10, 25, 12, 29}, false);
  DrawBox(ui, Rect{10, 25, 12, 29}, true);
  for (int r = 10; r <= 12; ++r) {
    EXPECT_EQ(p.Text(r, 24, 8), "x      x") << "row " << r;
    EXPECT_EQ(p.Attrs(r, 24, 8), "#000000#") << "row " << r;
  }
  EXPECT_EQ(p.Text(9, 25, 6) + p.Text(13, 25, 6), std::string(12, 'x'));
}

// The box's column 4 falls on screen column 15 and its right edge on 23, beyond the interior's
// last column 19. The bar read at column 20 is therefore the window's frame, not the box.
TEST_F(EffectsTest, DrawBoxIsRelativeToTheCurrentWindowAndCutAtItsEdge) {
  ui.windows.OpenWindow(Rect{Rect{5, 10, 12, 20}}, true);  // interior rows 6-11, columns 11-19
  DrawBox(ui, Rect{1, 4, 3, 12}, false);
  EXPECT_EQ(p.Rows(7, 9, 15, 6),
            "╔════║\n"
            "║    ║\n"
            "╚════║")
      << "cut at column 19; the window's own frame stays";
}

TEST_F(EffectsTest, HeadingEffectLeavesTheTextInASmallBoxAtTheTopLeft) {
  ui.windows.OpenWindow(Rect{Rect{4, 0, 24, 79}}, true);  // interior rows 5-23, columns 1-78
  p.SetClock({1995, 3, 7, 9, 5, 7, 0});
  // The view is 15 bytes long with a NUL after the tenth; "junk" must not appear, nor widen the
  // box.
  HeadingEffect(ui, std::string_view("Dialysis..\0junk", 15), 18);
  EXPECT_EQ(p.Rows(5, 8, 3, 14),
            "╔════════════╗\n"
            "║ Dialysis.. ║\n"
            "║            ║\n"
            "╚════════════╝");
  EXPECT_EQ(p.Attrs(6, 3, 14), std::string(14, '.'));
  EXPECT_EQ(p.Text(6, 1, 2) + p.Text(6, 17, 62), std::string(64, ' '));
  for (int r = 9; r <= 23; ++r) {
    EXPECT_EQ(p.Text(r, 1, 78), std::string(78, ' ')) << "nothing of the shrinking boxes stays, window row " << r - 5;
  }
  EXPECT_GE(p.ElapsedMs(), 11u * 15u) << "one 15 ms wait per line and two per box";
}

// Hundredths are the clock's finest step, so 15 ms can only be seen as 20 and a wait may run up to
// 10 ms over. From 59.96 a wait of 40 ends exactly on the new minute, where the reading falls back
// to 0; a wait of 0 returns at once.
TEST_F(EffectsTest, DelayWaitsItsFullTimeAlsoAcrossTheEndOfAMinute) {
  struct Case {
    int second, hundredths;
    int ms;
  };
  for (const Case& c :
       {Case{0, 0, 40}, Case{30, 50, 15}, Case{59, 96, 40}, Case{59, 99, 35}, Case{59, 70, 40}, Case{12, 0, 0}}) {
    p.SetClock({1995, 3, 7, 23, 59, c.second, c.hundredths});
    Delay(ui, c.ms);
    EXPECT_GE(p.ElapsedMs(), static_cast<std::uint64_t>(c.ms)) << c.second << "." << c.hundredths << " + " << c.ms;
    EXPECT_LT(p.ElapsedMs(), static_cast<std::uint64_t>(c.ms + 10)) << c.second << "." << c.hundredths << " + " << c.ms;
  }
}

}  // namespace
}  // namespace misadose
