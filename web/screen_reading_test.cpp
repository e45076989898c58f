#include "web/screen_reading.h"

#include <gtest/gtest.h>

#include "console/headless_platform.h"
#include "console/ui.h"
#include "navigation/topic_menu.h"
#include "records/catalogue.h"
#include "text/codepage437.h"

namespace misadose {
namespace {

class ScreenReadingTest : public ::testing::Test {
 protected:
  // Code page 437 text straight into the cells, at an absolute position.
  void Put(std::string_view bytes, int row, int col, std::uint8_t attr) {
    for (char ch : bytes) p.At(row, col++) = Cell{static_cast<std::uint8_t>(ch), attr};
  }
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
  Put(std::string(title) + "   ", 2, 40, kAttrBright);
  EXPECT_EQ(IncidentOnScreen(p.Cells()), 3);
}

TEST_F(ScreenReadingTest, AnnouncementSaysNewWindowsTheHighlightOrTheLineAListMovedTo) {
  ui.windows.OpenWindow(Rect{0, 0, 24, 79}, false);
  const ScreenCells empty = p.Cells();
  ui.windows.OpenWindow(Rect{5, 0, 20, 23}, true, "Main Menu");
  Put(" methotrexate ", 1, 0, kAttrSelected);
  const ScreenCells menu = p.Cells();
  EXPECT_EQ(Announcement(empty, menu), "Main Menu: methotrexate");

  Put(" methotrexate ", 1, 0, kAttrNormal);
  Put(" dactinomycin ", 2, 0, kAttrSelected);
  const ScreenCells moved = p.Cells();
  EXPECT_EQ(Announcement(menu, moved), "dactinomycin");

  // The clock alone says nothing.
  ScreenCells ticked = moved;
  ticked[10] = Cell{'7', kAttrNormal};
  EXPECT_EQ(Announcement(moved, ticked), "");

  // A list without a highlight: its first changed line.
  Put(" dactinomycin ", 2, 0, kAttrNormal);
  const ScreenCells plain = p.Cells();
  Put("Line eleven", 6, 0, kAttrNormal);
  Put("Line twelve", 7, 0, kAttrNormal);
  EXPECT_EQ(Announcement(plain, p.Cells()), "Line eleven");
  EXPECT_EQ(RowText(p.Cells(), 6), "Line eleven");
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
