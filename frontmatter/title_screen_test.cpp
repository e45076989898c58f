/*
 * Checks the screen that ShowTitleScreen leaves behind: the shaded triangle, the final box with
 * its texts, the cursor and the time taken. The fixture's constructor plays the whole title
 * screen, so each test looks at a finished screen and none sees the animation itself. What the
 * animation might leave behind is looked for in the characters and the attributes.
 */
#include "frontmatter/title_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/headless_platform.h"
#include "tests/support/text.h"

namespace misadose {
namespace {

using testing::Repeat;

class TitleScreenTest : public ::testing::Test {
 protected:
  TitleScreenTest() {
    for (Cell& c : p.Cells()) c = Cell{'x', 0x0F};  // whatever the terminal showed before
    ShowTitleScreen(ui);
  }
  HeadlessPlatform p;
  Ui ui{p};
};

// Background row r from column `from`: blanks in columns 0 to 4 + 3r, the
// shade up to column 78, a blank in column 79.
std::string Shade(int r, int from) {
  // Built from strings, not characters, because the shade sign takes several bytes in UTF-8; the
  // loop counts columns.
  std::string out;
  for (int c = from; c < kCols; ++c) out += (c < 5 + 3 * r || c == 79) ? " " : "░";
  return out;
}

TEST_F(TitleScreenTest, TheShadeIsATriangleInTheUpperRight) {
  EXPECT_EQ(p.Text(0), std::string(5, ' ') + Repeat("░", 74) + " ");
  // Row 24 has blanks up to column 4 + 72 = 76, which leaves two columns of shade, 77 and 78.
  EXPECT_EQ(p.Text(24), std::string(77, ' ') + "░░ ");
  for (int r = 0; r < kRows; ++r) {
    const bool besideTheBox = r >= 7 && r <= 15;
    // On rows 7 to 15 the final box covers columns 1 to 53, so the background is compared from
    // column 54 on.
    const int from = besideTheBox ? 54 : 0;
    EXPECT_EQ(p.Text(r, from), Shade(r, from)) << "row " << r;
    EXPECT_EQ(p.Attrs(r, from), std::string(static_cast<std::size_t>(kCols - from), '.')) << "row " << r;
  }
  EXPECT_EQ(p.Text(7, 0, 1), " ");
}

TEST_F(TitleScreenTest, TheFinalBoxHoldsTheTextsAndNothingOfTheAnimation) {
  EXPECT_EQ(p.Text(7, 1, 53), "╔" + Repeat("═", 51) + "╗");
  EXPECT_EQ(p.Text(15, 1, 53), "╚" + Repeat("═", 51) + "╝");
  const std::string blank(51, ' ');
  // `col` is the screen column where the text starts; the inside spans columns 2 to 52. For 32
  // characters at column 11 that is 9 blanks, the text and 10 blanks, 51 in all. The sum holds for
  // text of one byte per character.
  auto inside = [&](int col, const std::string& text) {
    return std::string(static_cast<std::size_t>(col - 2), ' ') + text +
           std::string(static_cast<std::size_t>(53 - col) - text.size(), ' ');
  };
  const std::string expected[] = {
      inside(11, "Antineoplastic medication errors"),
      inside(13, "involving pediatric patients"),
      blank,
      blank,
      blank,
      inside(19, "MISADOSE Ver. 2.0"),
      inside(13, std::string(kMakersNotice)),
  };
  for (int r = 8; r <= 14; ++r) {
    EXPECT_EQ(p.Text(r, 1, 53), "║" + expected[r - 8] + "║") << "row " << r;
    // Erased boxes leave blanks with attribute 0, which look like ordinary blanks in the text;
    // only the attributes tell them apart.
    EXPECT_EQ(p.Attrs(r, 1, 53), std::string(53, '.')) << "row " << r << ": no blanked animation cells";
  }
}

TEST_F(TitleScreenTest, ItEndsWithTheCursorAtTheBottomLeftAfterTheWait) {
  EXPECT_EQ(p.CursorRow(), 24);
  EXPECT_EQ(p.CursorCol(), 0);
  // The wait counts changes of the seconds, and the first may come at once, so three of them
  // promise just over two seconds.
  EXPECT_GE(p.ElapsedMs(), 2000u) << "the screen stays at least two full seconds";
  // Beyond the three seconds come two waits of 40 ms in each of the three passes, and 10 ms a pass
  // to cover its short sleep of 5.
  EXPECT_LE(p.ElapsedMs(), 3000u + 6 * 40 + 3 * 10);
}

}  // namespace
}  // namespace misadose
