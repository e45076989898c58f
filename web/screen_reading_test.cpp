#include "web/screen_reading.h"

#include <gtest/gtest.h>

#include "console/headless_platform.h"
#include "console/ui.h"
#include "navigation/topic_menu.h"
#include "records/catalogue.h"
#include "records/time_scale.h"
#include "text/codepage437.h"

namespace misadose {
namespace {

class ScreenReadingTest : public ::testing::Test {
 protected:
  // Code page 437 text straight into the cells, at an absolute position.
  void Put(std::string_view bytes, int row, int col, std::uint8_t attr) {
    // One cell per byte with no wrapping, so the text must be code page 437, not UTF-8, and fit in
    // its row.
    for (char ch : bytes) p.At(row, col++) = Cell{static_cast<std::uint8_t>(ch), attr};
  }
  // Declared before `ui`, which is constructed from it.
  HeadlessPlatform p;
  Ui ui{p};
};

TEST_F(ScreenReadingTest, FrameTitlesAreTheTextsOfEveryTopBorderOnce) {
  ui.windows.OpenWindow(Rect{0, 0, 24, 79}, false);
  ui.windows.OpenWindow(Rect{5, 0, 20, 23}, true, "Main Menu");
  ui.windows.OpenWindow(Rect{5, 25, 9, 50}, true, "Incident");
  ui.windows.OpenWindow(Rect{12, 30, 14, 70}, true);  // no title
  // A border holding two texts, as the topic windows have.
  Put("╔══Case characteristics════ESC returns══╗"_cp, 16, 30, kAttrNormal);
  ui.windows.OpenWindow(Rect{21, 40, 23, 60}, true, "Incident");  // the same text again
  // "Incident" keeps its first place, from row 5; the repeat at row 21 adds nothing.
  EXPECT_EQ(FrameTitles(p.Cells()),
            (std::vector<std::string>{"Main Menu", "Incident", "Case characteristics", "ESC returns"}));
}

TEST_F(ScreenReadingTest, HighlightedLineIsTheLongestSelectedRunWithoutItsBlanks) {
  EXPECT_EQ(HighlightedLine(p.Cells()), "");
  Put(" X ", 3, 5, kAttrSelected);  // shorter: a mark, not the bar
  Put("  méthotrexate   "_cp, 9, 1, kAttrSelected);
  EXPECT_EQ(HighlightedLine(p.Cells()), "m\u00e9thotrexate");
}

TEST_F(ScreenReadingTest, IncidentOnScreenReadsEitherTitleBox) {
  EXPECT_EQ(IncidentOnScreen(p.Cells()), 0);
  for (int incident = 1; incident <= kIncidentCount; ++incident) {
    SCOPED_TRACE(incident);
    {
      ScopedWindow box = TopicTitleBox(ui, incident);
      EXPECT_EQ(IncidentOnScreen(p.Cells()), incident);
    }
    EXPECT_EQ(IncidentOnScreen(p.Cells()), 0);
  }
  // Over the topic menu, centred.
  int seen = -1;
  // Queued ahead of Esc, so the reading happens while the menu is still open; -1 would mean it
  // never ran.
  p.Then([&] { seen = IncidentOnScreen(p.Cells()); });
  p.Keys({keys::kEsc});
  TopicMenu(7).Run(ui);
  EXPECT_EQ(seen, 7);
}

TEST_F(ScreenReadingTest, IncidentOnScreenNeedsTheWholeTitleInTheBrightAttribute) {
  const std::string_view title = IncidentTitle(3);
  Put(title, 2, 40, kAttrNormal);
  EXPECT_EQ(IncidentOnScreen(p.Cells()), 0);
  Put(std::string(title) + "xyz", 2, 40, kAttrBright);
  EXPECT_EQ(IncidentOnScreen(p.Cells()), 0);
  // The blanks also overwrite the "xyz" left in the cells by the step before.
  Put(std::string(title) + "   ", 2, 40, kAttrBright);
  EXPECT_EQ(IncidentOnScreen(p.Cells()), 3);
}

TEST_F(ScreenReadingTest, AnnouncementSaysNewWindowsTheHighlightOrTheLineAListMovedTo) {
  ui.windows.OpenWindow(Rect{0, 0, 24, 79}, false);
  const ScreenCells empty = p.Cells();
  ui.windows.OpenWindow(Rect{5, 0, 20, 23}, true, "Main Menu");
  Put(" methotrexate ", 6, 1, kAttrSelected);
  const ScreenCells menu = p.Cells();
  EXPECT_EQ(Announcement(empty, menu), "Main Menu: methotrexate");

  Put(" methotrexate ", 6, 1, kAttrNormal);
  Put(" dactinomycin ", 7, 1, kAttrSelected);
  const ScreenCells moved = p.Cells();
  EXPECT_EQ(Announcement(menu, moved), "dactinomycin");

  // The clock alone says nothing.
  ScreenCells ticked = moved;
  ticked[10] = Cell{'7', kAttrNormal};
  EXPECT_EQ(Announcement(moved, ticked), "");

  // A list without a highlight: the lines that came into view.
  Put(" dactinomycin ", 7, 1, kAttrNormal);
  const ScreenCells plain = p.Cells();
  Put("Line eleven", 9, 2, kAttrNormal);
  Put("Line twelve", 10, 2, kAttrNormal);
  EXPECT_EQ(Announcement(plain, p.Cells()), "Line eleven Line twelve");
  EXPECT_EQ(RowText(p.Cells(), 9), "Line eleven");
}

TEST_F(ScreenReadingTest, APageIsSaidWholeAScrollSaysWhatCameAndFindItsResult) {
  const ScreenCells empty = p.Cells();
  ui.windows.OpenWindow(Rect{2, 5, 12, 60}, true, "Keys");
  Put("Up, Down \x1A move the", 3, 7, kAttrNormal);
  Put("high-", 4, 7, kAttrNormal);
  Put("light \x1E here \xB1\xB1 \xBA", 5, 7, kAttrNormal);
  const ScreenCells page = p.Cells();
  // Whole, the word broken at the line's end whole again, and no mark,
  // arrow or shading said.
  EXPECT_EQ(Announcement(empty, page), "Keys. Up, Down move the highlight here");

  // Scrolled: one line went, one came.
  Put("high-                ", 4, 7, kAttrNormal);
  Put("light \x1E here \xB1\xB1 \xBA", 4, 7, kAttrNormal);
  Put("Enter opens         ", 5, 7, kAttrNormal);
  EXPECT_EQ(Announcement(page, p.Cells()), "Enter opens");

  // Find: the result line, then the match, as each changes.
  ui.windows.OpenWindow(Rect{4, 0, 24, 79}, true, "Find");
  Put("Find: vinc_", 5, 2, kAttrNormal);
  Put("1 match", 6, 2, kAttrNormal);
  Put(" vinca alkaloids ", 8, 1, kAttrSelected);
  const ScreenCells found = p.Cells();
  EXPECT_EQ(Announcement(page, found), "Find: 1 match. vinca alkaloids");
  Put("Find: vincx_", 5, 2, kAttrNormal);
  Put("No match for vincx; showing vinc", 6, 2, kAttrNormal);
  EXPECT_EQ(Announcement(found, p.Cells()), "No match for vincx; showing vinc. vinca alkaloids");
  // Only the query's cursor moved: nothing new to say.
  ScreenCells typed = p.Cells();
  typed[static_cast<std::size_t>(5 * kCols + 40)] = Cell{'x', kAttrNormal};
  EXPECT_EQ(Announcement(p.Cells(), typed), "");
}

TEST_F(ScreenReadingTest, TopWindowIsTheWholeFrameOnTopWithItsLinesAndHighlight) {
  ui.windows.OpenWindow(Rect{0, 0, 24, 79}, false);
  // A frame round the whole screen, a menu in it, and a window the menu
  // lies partly under (its corner covered): the menu is on top.
  ui.windows.OpenWindow(Rect{1, 0, 23, 79}, true, "Back");
  ui.windows.OpenWindow(Rect{10, 40, 20, 70}, true, "Covered");
  ui.windows.OpenWindow(Rect{5, 30, 12, 50}, true, "Main Menu");
  Put("alpha", 6, 32, kAttrNormal);
  Put(" beta      ", 8, 31, kAttrSelected);
  Put("Press ESC to leave", 24, 2, kAttrNormal);
  const Reading menu = TopWindow(p.Cells());
  EXPECT_EQ(menu.title, "Main Menu");
  EXPECT_TRUE(menu.menu);
  EXPECT_EQ(menu.lines, (std::vector<ReadingLine>{{6, 32, "alpha", false}, {7, 50, "", false}, {8, 32, "beta", true}}));
  EXPECT_EQ(menu.hint, "Press ESC to leave");

  // A notice inside the menu's frame is on top of it; with no highlight of
  // its own it still wins, as the frame inside.
  ui.windows.OpenWindow(Rect{7, 33, 9, 48}, true, "Notice");
  Put("File missing", 8, 35, kAttrNormal);
  const Reading notice = TopWindow(p.Cells());
  EXPECT_EQ(notice.title, "Notice");
  EXPECT_FALSE(notice.menu);
  EXPECT_EQ(notice.lines, (std::vector<ReadingLine>{{8, 35, "File missing", false}}));
}

TEST_F(ScreenReadingTest, TopWindowOfTwoMenusWithHighlightsIsTheOneDrawnLast) {
  ui.windows.OpenWindow(Rect{5, 0, 12, 20}, true, "Main Menu");
  Put(" first ", 7, 1, kAttrSelected);
  ui.windows.OpenWindow(Rect{6, 25, 9, 40}, true, "Incident");
  Put(" second ", 7, 26, kAttrSelected);
  CellAges ages{};
  ages[static_cast<std::size_t>(5 * kCols + 0)] = 1;
  ages[static_cast<std::size_t>(6 * kCols + 25)] = 2;
  EXPECT_EQ(TopWindow(p.Cells(), &ages).title, "Incident");
  // Drawn in one showing: the one to the right.
  EXPECT_EQ(TopWindow(p.Cells()).title, "Incident");
  ages[static_cast<std::size_t>(5 * kCols + 0)] = 3;
  EXPECT_EQ(TopWindow(p.Cells(), &ages).title, "Main Menu");
}

TEST_F(ScreenReadingTest, TopWindowReadsTimelinesAsTimesAndLeavesTheScaleOut) {
  ui.windows.OpenWindow(Rect{3, 0, 20, 79}, true, "Reported toxicities");
  // Two texts in the border, a scale at column 31 and lines under it.
  Put("Cursor keys scroll"_cp, 3, 50, kAttrNormal);
  Put(std::string(timescale::kScale.view()), 5, 31, kAttrNormal);
  struct Case {
    const char* label;
    const char* bar;  // from the scale's column 0
    const char* read;
  };
  const Case cases[] = {
      {"nausea        3 (0)", "    ├──────────────┤", "nausea        3 (0): onset 2h, stop 30h"},
      {"fever         1 (1)", "          ├────────────────────────────────>",
       "fever         1 (1): onset 6h, stop more than 60d"},
      {"seizure       2 (2)", "    ├─────┤   √", "seizure       2 (2): onset 2h, stop 6h; fatality 12h"},
      {"no timeline   0 (0)", "", "no timeline   0 (0)"},
  };
  int row = 6;
  for (const Case& c : cases) {
    Put(*cp437::FromUtf8(c.label), row, 1, kAttrNormal);
    Put(*cp437::FromUtf8(c.bar), row, 31, kAttrNormal);
    ++row;
  }
  const Reading reading = TopWindow(p.Cells());
  EXPECT_EQ(reading.title, "Reported toxicities \u00b7 Cursor keys scroll");
  std::vector<std::string> texts;
  for (const ReadingLine& line : reading.lines) texts.push_back(line.text);
  std::vector<std::string> want;
  for (const Case& c : cases) want.push_back(c.read);
  EXPECT_EQ(texts, want);
}

TEST_F(ScreenReadingTest, TopWindowWithoutAFrameIsEveryRowUnderTheStatusLine) {
  Put("MISADOSE 12:00", 0, 0, kAttrNormal);
  Put("Press any key", 12, 30, kAttrBright);
  Put("\xB0\xB0 shaded \xB1", 13, 0, kAttrNormal);
  const Reading reading = TopWindow(p.Cells());
  EXPECT_EQ(reading.title, "");
  EXPECT_FALSE(reading.menu);
  ASSERT_EQ(reading.lines.size(), 2u);
  EXPECT_EQ(reading.lines[0], (ReadingLine{12, 30, "Press any key", false}));
  EXPECT_EQ(reading.lines[1].text, "shaded");
}

TEST_F(ScreenReadingTest, AnnouncementEndsWithTheDamageLineWhenItComes) {
  ui.windows.OpenWindow(Rect{0, 0, 24, 79}, false);
  const ScreenCells before = p.Cells();
  ui.windows.OpenWindow(Rect{5, 0, 24, 79}, true, "Reported toxicities");
  const ScreenCells plain = p.Cells();
  Put(" tox.cdf is damaged: expected a number, found 'x1 ' ", 24, 2, kAttrBright);
  const ScreenCells damaged = p.Cells();
  EXPECT_EQ(Announcement(before, plain), "Reported toxicities");
  EXPECT_EQ(Announcement(before, damaged), "Reported toxicities. tox.cdf is damaged: expected a number, found 'x1 '");
  EXPECT_EQ(Announcement(damaged, damaged), "") << "said once, when it comes";
}

}  // namespace
}  // namespace misadose
