/*
 * Checks the window stack by drawing through a Screen onto a headless platform and reading the
 * resulting cells, cursor and current window back. Each test starts from a screen full of dots, so
 * a dot after a close means the background came back and a blank means a window's interior. Most
 * tests overlap a few windows, draw in them, then close, remove or select one and compare what
 * shows. The last tests cover the scoped handle, whose destructor removes its window, and the
 * title centring on its own.
 */
#include "console/windows.h"

#include <gtest/gtest.h>

#include <string>

#include "console/headless_platform.h"
#include "tests/support/text.h"

namespace misadose {
namespace {

using testing::Repeat;

// Members are built in declaration order, each on the one before, so their order matters. The dots
// go straight into the platform's cells in the constructor body, before any window opens.
class WindowsTest : public ::testing::Test {
 protected:
  WindowsTest() {
    for (Cell& c : p.Cells()) c = Cell{'.', 0x07};
  }
  std::pair<int, int> Cursor() const { return {p.CursorRow(), p.CursorCol()}; }

  HeadlessPlatform p;
  Screen screen{p};
  Windows windows{screen};
};

TEST_F(WindowsTest, AFramedWindowHasAnUnbrokenFrameAndABlankInterior) {
  windows.OpenWindow(Rect{5, 0, 16, 79}, true, "");
  // 78 is the 80 columns less the two corners. Repeat is needed because the frame glyph takes
  // several bytes, which std::string(n, c) cannot repeat.
  EXPECT_EQ(p.Text(5), "╔" + Repeat("═", 78) + "╗");
  EXPECT_EQ(p.Text(16), "╚" + Repeat("═", 78) + "╝");
  for (int r = 6; r <= 15; ++r) EXPECT_EQ(p.Text(r), "║" + std::string(78, ' ') + "║") << "row " << r;
  EXPECT_EQ(p.Attrs(10), std::string(80, '.'));
  EXPECT_EQ(screen.Window(), (Rect{6, 1, 15, 78}));
  EXPECT_EQ(Cursor(), std::make_pair(6, 1));
  EXPECT_EQ(p.Text(4, 0, 3), "...") << "outside stays";
  EXPECT_EQ(windows.windowDepth(), 1);
}

TEST_F(WindowsTest, TitlesAreCentredOverTheTopEdge) {
  struct Case {
    int interior;
    std::string title;
    std::string edge;
  };
  // The left part gets the rounded-down half of the free cells: (40 - 11) / 2 = 14, leaving 15 on
  // the right; (12 - 11) / 2 = 0, leaving 1. A title wider than the interior is cut to it, so five
  // cells show "Incid".
  for (const Case& c : {Case{40, "Main Menu 1", Repeat("═", 14) + "Main Menu 1" + Repeat("═", 15)},
                        Case{12, "ABCDEFGHIJK", "ABCDEFGHIJK═"},
                        Case{5, "Incident", "Incid"}}) {
    windows.OpenWindow(Rect{2, 10, 6, static_cast<int>(10 + c.interior + 1)}, true, c.title);
    EXPECT_EQ(p.Text(2, 11, c.interior), c.edge) << c.title;
    EXPECT_EQ(p.Text(2, 10, 1), "╔");
    EXPECT_EQ(p.Text(2, 11 + c.interior, 1), "╗");
    windows.CloseWindow();
  }
  // The length 5 is given explicitly, since a view made from the bare literal would already stop
  // at the NUL. Two characters in 19 cells leave 8 before and 9 after.
  windows.OpenWindow(Rect{1, 0, 3, 20}, true, std::string_view("ab\0cd", 5));
  EXPECT_EQ(p.Text(1, 1, 19), Repeat("═", 8) + "ab" + Repeat("═", 9)) << "the title ends at its NUL";
}

TEST_F(WindowsTest, CloseWindowRestoresWhatLayUnderAndTheCursor) {
  Window a = windows.OpenWindow(Rect{2, 2, 10, 30}, true, "A");
  // PutString counts from the current interior, whose corner is (3, 3), so the text lands at row
  // 5, column 6. SetCursor takes absolute screen positions.
  screen.PutString("in A", 2, 3, 0x0F);
  screen.SetCursor(7, 9);
  windows.OpenWindow(Rect{8, 20, 14, 50}, true, "B");
  EXPECT_EQ(p.Text(9, 21, 5), "     ");
  windows.CloseWindow();
  // Row 10 is A's bottom edge, and B covered its columns 20 to 30.
  EXPECT_EQ(p.Text(10, 2, 29), "╚" + Repeat("═", 27) + "╝") << "A's part under B is back";
  EXPECT_EQ(p.Text(12, 20, 31), std::string(31, '.')) << "B's part outside A shows what lay under it";
  EXPECT_EQ(p.Text(5, 6, 4), "in A");
  EXPECT_EQ(Cursor(), std::make_pair(7, 9));
  EXPECT_EQ(screen.Window(), (Rect{3, 3, 9, 29}));
  EXPECT_EQ(windows.windowDepth(), 1);
  windows.RemoveWindow(a);
  EXPECT_EQ(p.Text(5), std::string(80, '.'));
  EXPECT_EQ(windows.windowDepth(), 0);
  windows.CloseWindow();
  EXPECT_EQ(windows.windowDepth(), 0) << "closing with only the root left does nothing";
  EXPECT_EQ(p.Text(5), std::string(80, '.'));
}

TEST_F(WindowsTest, RemoveWindowBelowTheTopKeepsTheTopCurrentAndVisible) {
  Window a = windows.OpenWindow(Rect{2, 2, 10, 30}, true, "");
  windows.OpenWindow(Rect{8, 20, 14, 50}, true, "");
  screen.PutString("B text", 1, 1, 0x07);
  screen.SetCursor(12, 40);
  windows.RemoveWindow(a);
  // Row 5 lies above B, which starts at row 8, so the whole width of A must turn back to dots
  // there.
  EXPECT_EQ(p.Text(5, 2, 29), std::string(29, '.')) << "A's cells not under B show what lay under A";
  EXPECT_EQ(p.Text(8, 20, 1), "╔") << "B still shows over A's former area";
  EXPECT_EQ(p.Text(10, 21, 10), " B text   ");
  EXPECT_EQ(screen.Window(), (Rect{9, 21, 13, 49}));
  EXPECT_EQ(Cursor(), std::make_pair(12, 40));
  EXPECT_EQ(windows.windowDepth(), 1);
  windows.RemoveWindow(a);
  EXPECT_EQ(windows.windowDepth(), 1) << "a closed handle does nothing";
  windows.CloseWindow();
  EXPECT_EQ(p.Text(10), std::string(80, '.'));
}

TEST_F(WindowsTest, AWindowThatGoesBringsBackWhatWasDrawnBelowItWhileAnotherWasOnTop) {
  windows.OpenWindow(Rect{2, 2, 10, 30}, true, "");
  // Row 20 is outside A, so these cells belong to the root's picture. The root was first saved
  // when A opened, before this line was drawn; unless its cells are taken again when the next
  // window opens, closing that one would bring back dots.
  screen.PutLine("drawn into the background while A is the top", 20, 0x0F);
  const std::string drawn = p.Text(20);
  windows.OpenWindow(Rect{18, 0, 22, 40}, true, "");
  EXPECT_NE(p.Text(20), drawn);
  windows.CloseWindow();
  EXPECT_EQ(p.Text(20), drawn) << "the background's picture holds what it showed when the window opened";
  EXPECT_EQ(p.Attrs(20, 0, 4), "####");
  EXPECT_EQ(screen.Window(), (Rect{3, 3, 9, 29})) << "A is current again";
}

TEST_F(WindowsTest, SelectWindowWithRepaintRedrawsFromTheLastSave) {
  Window a = windows.OpenWindow(Rect{2, 2, 10, 30}, true, "");
  screen.PutString("A1", 0, 0, 0x07);
  windows.OpenWindow(Rect{5, 10, 12, 40}, true, "");
  screen.PutString("B1", 0, 0, 0x07);
  windows.SelectWindow(a, true);
  // Columns 10 to 30 held B's left edge and "B1"; now they show A's blanks and its right edge at
  // column 30.
  EXPECT_EQ(p.Text(6, 10, 21), std::string(20, ' ') + "║") << "A redrawn over B";
  EXPECT_EQ(p.Text(3, 3, 2), "A1");
  EXPECT_EQ(screen.Window(), (Rect{3, 3, 9, 29}));
  windows.CloseWindow();
  EXPECT_EQ(p.Text(6, 11, 2), "B1") << "B shows again from its saved state";
  EXPECT_EQ(p.Text(3, 3, 2), "..");
  EXPECT_EQ(windows.windowDepth(), 1);
}

TEST_F(WindowsTest, SelectWindowWithoutRepaintOnlyRedirectsOutput) {
  Window a = windows.OpenWindow(Rect{2, 2, 10, 30}, true, "");
  screen.SetCursor(4, 4);
  windows.OpenWindow(Rect{15, 40, 20, 70}, true, "");
  ScreenCells before = p.Cells();
  // The two windows do not overlap, so leaving the screen unpainted still shows both correctly.
  windows.SelectWindow(a, false);
  EXPECT_EQ(p.Cells(), before);
  EXPECT_EQ(Cursor(), std::make_pair(4, 4));
  screen.PutString("x", 0, 0, 0x07);
  EXPECT_EQ(p.Text(3, 3, 1), "x");
  // A's cells were saved before the "x" was drawn, so restoring them here would wipe it out.
  windows.SelectWindow(a, true);
  EXPECT_EQ(p.Text(3, 3, 1), "x") << "selecting the top window does nothing";
}

TEST_F(WindowsTest, DepthCountsTheWindowsAboveTheRoot) {
  Window w1 = windows.OpenWindow(Rect{0, 0, 24, 79}, false, "");
  Window w2 = windows.OpenWindow(Rect{1, 0, 3, 35}, true, "");
  Window w3 = windows.OpenWindow(Rect{5, 5, 9, 9}, true, "");
  EXPECT_EQ(windows.windowDepth(), 3);
  // The order is now w2, w3, w1, so the CloseWindow below takes w1 and leaves w3 open.
  windows.SelectWindow(w1, true);
  EXPECT_EQ(windows.windowDepth(), 3);
  windows.RemoveWindow(w2);
  windows.RemoveWindow(w2);
  EXPECT_EQ(windows.windowDepth(), 2);
  windows.CloseWindow();
  EXPECT_FALSE(windows.IsOpen(w1));
  EXPECT_TRUE(windows.IsOpen(w3));
  windows.CloseWindow();
  windows.CloseWindow();
  EXPECT_EQ(windows.windowDepth(), 0);
  EXPECT_EQ(p.Text(7), std::string(80, '.'));
}

TEST_F(WindowsTest, OutlinesListTheOpenWindowsBottomFirstAsOpened) {
  EXPECT_TRUE(windows.Outlines().empty());
  Window back = windows.OpenWindow(Rect{0, 0, 24, 79}, false, "");
  windows.OpenWindow(Rect{1, 0, 3, 35}, true, "");
  // Brought onto the screen, as the window was drawn.
  windows.OpenWindow(Rect{20, 70, 30, 90}, true, "Main Menu");
  // The third rectangle is cut to the last row, 24, and the last column, 79.
  const std::vector<WindowOutline> expected = {
      {Rect{0, 0, 24, 79}, false, ""},
      {Rect{1, 0, 3, 35}, true, ""},
      {Rect{20, 70, 24, 79}, true, "Main Menu"},
  };
  EXPECT_EQ(windows.Outlines(), expected);
  windows.SelectWindow(back, false);
  EXPECT_EQ(windows.Outlines().back(), expected[0]) << "selecting brings a window to the top";
  windows.RemoveWindow(back);
  EXPECT_EQ(windows.Outlines(), std::vector<WindowOutline>(expected.begin() + 1, expected.end()));
}

TEST_F(WindowsTest, ATwoRowFramedWindowIsABareFrame) {
  windows.OpenWindow(Rect{17, 0, 18, 79}, true, "Comments");
  // The eight letters leave 70 of 78 cells, 35 on each side.
  EXPECT_EQ(p.Text(17), "╔" + Repeat("═", 35) + "Comments" + Repeat("═", 35) + "╗");
  EXPECT_EQ(p.Text(18), "╚" + Repeat("═", 78) + "╝");
  EXPECT_EQ(p.Text(19), std::string(80, '.'));
  EXPECT_EQ(p.Text(16), std::string(80, '.'));
  windows.CloseWindow();
  EXPECT_EQ(p.Text(17), std::string(80, '.'));
}

TEST_F(WindowsTest, AScopedWindowGoesWhenItsScopeEndsOrWhenRemoved) {
  const std::string before = p.Rows(0, kRows - 1);
  {
    ScopedWindow a(windows, Rect{2, 2, 10, 30}, true, "A");
    ScopedWindow b(windows, Rect{8, 20, 14, 50}, true);
    EXPECT_EQ(windows.windowDepth(), 2);
    ScopedWindow moved = std::move(a);
    EXPECT_TRUE(moved.IsOpen());
    // Reading a after the move is well defined here because the move constructor clears its
    // pointer; that also keeps a's destructor from removing the window again.
    EXPECT_FALSE(a.IsOpen()) << "the window went with the move";
    moved.Remove();
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(windows.windowDepth(), 1);
    moved.Remove();  // once gone, removing again does nothing
    // The new window opens before the assignment removes the old one, so two are open for a moment
    // and the old one goes from below the top.
    b = ScopedWindow(windows, Rect{0, 0, 3, 3}, false);
    EXPECT_EQ(windows.windowDepth(), 1) << "assigning removes the window held before";
  }
  EXPECT_EQ(windows.windowDepth(), 0);
  EXPECT_EQ(p.Rows(0, kRows - 1), before);
}

TEST(CenterText, CentresOrCopies) {
  Chars<80> dst{};
  CenterText("abc", 10, dst);
  // (10 - 3) / 2 gives three NULs before the text; the explicit length 6 keeps them in the
  // compared string.
  EXPECT_EQ(std::string(dst.data(), 6), std::string("\0\0\0abc", 6));
  CenterText(std::string(90, 'x'), 10, dst);
  // With 80 characters the array is full and holds no terminating NUL, so its length has to come
  // from its size.
  EXPECT_EQ(Length(dst), 80u);
}

}  // namespace
}  // namespace misadose
