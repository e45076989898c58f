/*
 * Drives a Screen over a headless display and checks the cells, attributes, cursor and bell count
 * it leaves. gtest builds a new fixture for each test, so no window, cursor or text carries over
 * from one to the next. In the attribute strings, '.' stands for 0x07, '#' for 0x0F and 'R' for
 * 0x70.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/headless_platform.h"
#include "text/codepage437.h"

namespace misadose {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void Window(int top, int left, int bottom, int right) { screen.SetWindow(Rect{top, left, bottom, right}); }
  std::pair<int, int> Cursor() const { return {p.CursorRow(), p.CursorCol()}; }
  void Fill(char ch) {
    for (Cell& c : p.Cells()) c = Cell{static_cast<std::uint8_t>(ch), 0x07};
  }

  // Declared before screen, which is built from it and keeps references to it.
  HeadlessPlatform p;
  Screen screen{p};
};

TEST_F(ScreenTest, PutStringCutsAtEightyCellsAndAtTheWindowEdge) {
  screen.SetCursor(3, 3);
  screen.PutString(std::string(100, 'x'), 0, 0, 0x07);
  EXPECT_EQ(p.Text(0), std::string(80, 'x'));
  EXPECT_EQ(p.Text(1), std::string(80, ' ')) << "nothing spills onto the next row";

  screen.PutString("0123456789", 2, 75, 0x0F);
  EXPECT_EQ(p.Text(2, 70, 10), "     01234");
  EXPECT_EQ(p.Attrs(2, 74, 6), ".#####");
  EXPECT_EQ(Cursor(), std::make_pair(3, 3)) << "direct writes never move the cursor";
}

TEST_F(ScreenTest, PutStringIsRelativeToTheWindowAndClampsBelowIt) {
  Window(6, 1, 15, 78);
  screen.PutString("abc", 0, 0, 0x07);
  EXPECT_EQ(p.Text(6, 1, 3), "abc");
  screen.PutString("low", 40, 2, 0x07);
  EXPECT_EQ(p.Text(15, 3, 3), "low") << "a row beyond the window lands on its last row";
  screen.PutString("0123456789", 0, 74, 0x07);
  EXPECT_EQ(p.Text(6, 75, 5), "0123 ") << "cut at the window's right edge, column 78";
  // Column 79 of the window is 80 on the screen, past the limit of 79, so PutString returns early.
  screen.PutString("zz", 0, 79, 0x07);
  EXPECT_EQ(p.Text(6, 79, 1), " ") << "beyond the right edge nothing is written";
}

TEST_F(ScreenTest, PutStringStopsAtNulAndWritesNothingForAnEmptyString) {
  Fill('.');
  // The length of 5 carries the NUL and the text after it into the view; without it the view would
  // end before the NUL.
  screen.PutString(std::string_view("ab\0cd", 5), 1, 0, 0x70);
  EXPECT_EQ(p.Text(1, 0, 4), "ab..");
  screen.PutString("", 2, 0, 0x70);
  EXPECT_EQ(p.Attrs(2, 0, 1), ".");
}

TEST_F(ScreenTest, PutLineWritesAWholeRowIgnoringTheWindow) {
  Window(10, 10, 12, 20);
  screen.PutLine("ab", 3, 0x70);
  EXPECT_EQ(p.Text(3), "ab" + std::string(78, ' '));
  EXPECT_EQ(p.Attrs(3), std::string(80, 'R'));
  screen.PutLine("last", 30, 0x07);
  EXPECT_EQ(p.Text(24, 0, 4), "last");
}

TEST_F(ScreenTest, SetWindowCursorClampsToTheBottomRightCell) {
  Window(6, 1, 15, 78);
  screen.SetWindowCursor(30, 100);
  EXPECT_EQ(Cursor(), std::make_pair(15, 78));
  screen.SetWindowCursor(2, 3);
  EXPECT_EQ(Cursor(), std::make_pair(8, 4));
}

TEST_F(ScreenTest, WriteCharWrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  Window(10, 20, 12, 29);
  screen.PutString("top-row", 0, 0, 0x0F);
  screen.SetCursor(12, 29);
  // The 'A' is stored at row 12, column 29, then the wrap to row 13 scrolls the window and takes
  // it up to row 11.
  screen.WriteChar('A');
  EXPECT_EQ(p.Text(12, 29, 1), " ") << "the window scrolled up one line";
  EXPECT_EQ(p.Text(11, 29, 1), "A");
  EXPECT_EQ(p.Text(10, 20, 7), "       ") << "the old top row scrolled out";
  EXPECT_EQ(p.Attrs(12, 20, 10), "..........") << "the new bottom line is blank in 0x07";
  EXPECT_EQ(Cursor(), std::make_pair(12, 20));
}

TEST_F(ScreenTest, WriteCharInAOneRowWindowBlanksTheRowInsteadOfScrolling) {
  Window(5, 0, 5, 3);
  p.At(4, 0).ch = 'k';
  screen.SetCursor(5, 0);
  // The 'd' fills column 3 and wraps, which blanks the row at once, the 'd' included.
  for (char c : std::string("abcd")) screen.WriteChar(static_cast<std::uint8_t>(c));
  EXPECT_EQ(p.Text(5, 0, 4), "    ");
  EXPECT_EQ(Cursor(), std::make_pair(5, 0));
  screen.WriteChar('e');
  EXPECT_EQ(p.Text(5, 0, 4), "e   ");
  EXPECT_EQ(p.Text(4, 0, 1), "k") << "nothing outside the window moves";
}

TEST_F(ScreenTest, WriteCharControlCharacters) {
  Window(2, 10, 8, 60);
  // Each case starts on row 4; row and col are where the cursor must end. Column 17 is 7 into the
  // window and tabs to 18, while 18 is a stop already and tabs to 26.
  struct Case {
    std::uint8_t ch;
    int startCol;
    int row, col;
  };
  // Columns are absolute; the window's left edge is column 10.
  for (Case c : {Case{9, 10, 4, 18}, Case{9, 18, 4, 26}, Case{9, 17, 4, 18}, Case{13, 30, 4, 10}, Case{10, 30, 5, 30},
                 Case{0x1E, 30, 5, 10}, Case{8, 30, 4, 29}, Case{8, 10, 4, 10}, Case{0x7F, 10, 4, 10}}) {
    screen.SetCursor(4, static_cast<int>(c.startCol));
    screen.WriteChar(c.ch);
    EXPECT_EQ(Cursor(), std::make_pair(c.row, c.col)) << "byte " << int(c.ch) << " from column " << c.startCol;
  }
}

TEST_F(ScreenTest, BackspaceMovesWithoutErasingAndDeleteErases) {
  Window(0, 0, 24, 79);
  screen.PutString("xyz", 1, 0, 0x07);
  screen.SetCursor(1, 3);
  screen.WriteChar(8);
  EXPECT_EQ(p.Text(1, 0, 3), "xyz");
  // The cursor stands on the 'z' at column 2, so the delete steps back to column 1 and blanks the
  // 'y'.
  screen.WriteChar(0x7F);
  EXPECT_EQ(p.Text(1, 0, 3), "x z");
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(ScreenTest, FormFeedBlanksTheWindowAndHomesTheCursor) {
  Fill('#');
  // An attribute other than the window's text attribute, so that the blanked cells stand out from
  // those left alone.
  for (Cell& c : p.Cells()) c.attr = 0x70;
  Window(3, 4, 6, 9);
  screen.SetCursor(5, 5);
  screen.WriteChar(0x0C);
  EXPECT_EQ(p.Text(3, 4, 6), "      ");
  EXPECT_EQ(p.Attrs(6, 3, 8), "R......R");
  EXPECT_EQ(p.Text(2, 4, 1), "#");
  EXPECT_EQ(Cursor(), std::make_pair(3, 4));
}

TEST_F(ScreenTest, BellSoundsAndMovesNothing) {
  screen.SetCursor(4, 4);
  screen.WriteChar(7);
  EXPECT_EQ(p.Bells(), 1);
  EXPECT_EQ(Cursor(), std::make_pair(4, 4));
}

TEST_F(ScreenTest, ClearEolOnlyWhenTheCursorIsInsideTheWindowsColumns) {
  Fill('#');
  Window(5, 10, 8, 20);
  // Row 6 is in the window but column 5 is left of it, so nothing is cleared.
  screen.SetCursor(6, 5);
  screen.ClearEol();
  EXPECT_EQ(p.Text(6, 0, 30), std::string(30, '#'));
  screen.SetCursor(6, 15);
  screen.ClearEol();
  EXPECT_EQ(p.Text(6, 9, 14), "######      ##");
  screen.SetCursor(7, 12);
  screen.ClearEow();
  EXPECT_EQ(p.Text(7, 9, 14), "###         ##");
  EXPECT_EQ(p.Text(8, 9, 14), "#           ##");
  EXPECT_EQ(Cursor(), std::make_pair(7, 12));
}

TEST_F(ScreenTest, ScrollsMoveTheRectangleAndBlankWhatComesFree) {
  for (int r = 0; r < 5; ++r) screen.PutString(std::string(1, static_cast<char>('a' + r)) + "xxx", static_cast<int>(r), 0, 0x07);
  // Rows 2 and 3 move up to 1 and 2 in columns 0 and 1 only; column 2 keeps its 0x07.
  screen.ScrollUp(1, Rect{1, 0, 3, 1}, 0x70);
  EXPECT_EQ(p.Rows(0, 4, 0, 2), "ax\ncx\ndx\n  \nex");
  EXPECT_EQ(p.Attrs(3, 0, 3), "RR.");
  // Column 0 reads a, c, d, blank, e before this; moving down 2 drops the blank and the e.
  screen.ScrollDown(2, Rect{0, 0, 4, 0}, 0x07);
  EXPECT_EQ(p.Rows(0, 4, 0, 1), " \n \na\nc\nd");
  screen.ScrollUp(0, Rect{0, 0, 24, 79}, 0x07);
  EXPECT_EQ(p.Text(2), std::string(80, ' '));
}

TEST_F(ScreenTest, CellCopiesStopAtTheScreensEnd) {
  std::vector<Cell> cells(10, Cell{'z', 0x0F});
  screen.CopyToScreen(cells, kCells - 3);
  EXPECT_EQ(p.Text(24, 77, 3), "zzz");
  std::vector<Cell> back(10, Cell{'q', 0});
  // Two cells remain before the end, so back[2] onward keeps its 'q'.
  screen.CopyFromScreen(kCells - 2, back);
  EXPECT_EQ(back[1].ch, 'z');
  EXPECT_EQ(back[2].ch, 'q');
}

}  // namespace
}  // namespace misadose
