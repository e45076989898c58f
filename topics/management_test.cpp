/*
 * Runs the suggested-management topic against in-memory data files and a headless screen, and
 * compares the cells it draws with expected text and attributes. A test writes the index and data
 * files, queues keys and checks in the order they are to happen, and then calls Visit, which plays
 * that queue; so the expectations stand above the call that makes them run. A loading visit fills
 * the fixture's table, and a visit without loading draws the same table again. Section 1 of an
 * incident's block is the menu, and pair k of the menu opens section k + 1.
 */
#include "topics/management.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "console/ui.h"
#include "frontmatter/status_line.h"
#include "records/block_heap.h"
#include "records/data_files.h"
#include "records/layout.h"
#include "records/test_management_file.h"
#include "tests/support/notice_watch.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text.h"
#include "topics/not_found.h"
#include "topics/topics.h"

namespace misadose {
namespace {

using testing::Bytes;
using testing::EveryIncident;
using testing::Fit;
using testing::ManagementFiles;
using testing::MenuLine;
using testing::NoticeWatch;
using testing::PutBlock;
using testing::PutEntry;
using testing::Repeat;
using testing::SectionLine;
namespace lay = layout::manage;

// Keeps one table for all visits of a test, because what is left in it between visits is part of
// what is checked. Members are built in declaration order: p must stand before watch and ui, and
// ui before status, since each is constructed from the earlier one.
class ManagementTest : public ::testing::Test {
 protected:
  ManagementTest() {
    // ReadManagement is given no heap, so each line slot of the table gets its storage here,
    // before the first visit, and is freed in the destructor.
    for (auto& section : table.texts) {
      for (Line76*& line : section) line = heap.Allocate<Line76>();
    }
    // The screen starts as dots, so that blanks drawn by a window can be told from cells left
    // alone, and a removed window can be seen to give back what it covered.
    for (Cell& c : p.Cells()) c = Cell{'.', kAttrNormal};
  }
  ~ManagementTest() override {
    // The destructor's body runs before the members are destroyed, so heap and table both still
    // exist when the lines are given back.
    for (auto& section : table.texts) {
      for (Line76*& line : section) heap.Free(line);
    }
  }

  // Every incident's entry points at its own block; incident k's block has
  // `lineCounts` and the tag "k:".
  void WriteFiles(const std::vector<std::uint16_t>& lineCounts) { Put(EveryIncident(lineCounts)); }
  void Put(const ManagementFiles& f) {
    files.Put(lay::kIndex.name, f.cdx.str());
    files.Put(lay::kIndex.dataName, f.cdf.str());
  }

  void Visit(int incident, bool load) {
    // Notices about missing files come before the topic opens. Without load the files are not
    // looked at and the table is drawn as the last loading visit left it.
    if (load) ShowMissingFiles(ui, ReadManagement(files, incident, table));
    ManagementTopic(ui, ShownLinesOf(table));
  }
  // The step runs during a later Visit, between the keys queued around it. The lambdas capture by
  // reference, so the locals they use must live until that Visit returns.
  void Then(std::function<void()> step) { p.Then(std::move(step)); }
  void Keys(std::initializer_list<KeyStroke> k) { p.Keys(k); }
  void Key(KeyStroke k, int times) { p.Key(k, times); }

  // The screen row of the highlight bar, -1 if none shows.
  int HighlightRow() {
    // Column 8 holds the first character of a measure, where Attrs gives R for the highlight. A
    // second highlighted row turns the result into -2, so a bar left behind by a move fails the
    // comparison with the expected row.
    int found = -1;
    for (int row = 6; row <= 23; ++row) {
      if (p.Attrs(row, 8, 1) == "R") found = found < 0 ? row : -2;
    }
    return found;
  }
  // The text area of the view: screen rows 10 to 21, columns 2 to 77.
  std::string ViewLine(int k) { return p.Text(9 + k, 2, 76); }

  // The title without the border runs at its ends: 20 + 14 + 16 + 5 = 55 columns, which the runs
  // of 6 and 7 in the tests fill up to the window's inner width of 68.
  static inline const std::string kMenuTitle =
      "Suggested Management" + Repeat("═", 14) + "When to consider" + Repeat("═", 5);
  static inline const std::string kMainTitle = "Suggested management" + Repeat("═", 35) + "ESC returns";
  static inline const std::string kHelp = "Cursor keys scroll.  Press [Enter] to select.  [ESC] returns.";

  MemoryFiles files;
  HeadlessPlatform p;
  NoticeWatch watch{p};
  Ui ui{p};
  StatusLine status{ui};  // row 0
  BlockHeap heap;
  ManagementTable table;
};

TEST_F(ManagementTest, ASixLineMenuShowsThreePairsAndTheHighlightStaysWithinThem) {
  // Six menu lines make three pairs; the three counts after them belong to the text sections that
  // those pairs open.
  WriteFiles({6, 2, 2, 2});
  Then([&] {
    EXPECT_EQ(p.Text(5, 5, 70), "╔" + Repeat("═", 6) + kMenuTitle + Repeat("═", 7) + "╗");
    for (int pair = 1; pair <= 3; ++pair) {
      int row = 6 + 2 * (pair - 1);
      std::string measure = MenuLine("4:", 2 * static_cast<std::size_t>(pair) - 1);
      std::string when = MenuLine("4:", 2 * static_cast<std::size_t>(pair));
      EXPECT_EQ(p.Text(row, 5, 70), "║  " + Fit(measure, 38) + Fit(when, 28) + "║") << "pair " << pair;
      EXPECT_EQ(p.Text(row + 1, 5, 70), "║" + std::string(68, ' ') + "║");
    }
    // The bottom border follows the length of the menu: its first line is on row 6, so six lines
    // put the border on row 12.
    EXPECT_EQ(p.Text(12, 5, 70), "╚" + Repeat("═", 68) + "╝") << "the menu window ends on screen row 12";
    EXPECT_EQ(p.Text(13), "║" + std::string(78, ' ') + "║") << "the main window below it";
    EXPECT_EQ(p.Text(23, 5, 70), "║   " + Fit(kHelp, 65) + "║");
    EXPECT_EQ(p.Text(22, 5, 70), "╔" + Repeat("═", 68) + "╗");
    // Columns 5 to 7 are the border and two blanks, then 18 highlighted cells match the 18
    // characters of the measure. The cell after them is normal again, so the bar is as long as the
    // text and not as the column.
    EXPECT_EQ(p.Attrs(6, 5, 22), "..." + std::string(18, 'R') + ".") << "the bar covers the first measure's text";
    EXPECT_EQ(HighlightRow(), 6);
  });
  Key(keys::kUp, 1);
  Then([&] { EXPECT_EQ(HighlightRow(), 6) << "KeyUp on the first pair does nothing"; });
  Key(keys::kDown, 1);
  Then([&] {
    EXPECT_EQ(HighlightRow(), 8);
    EXPECT_EQ(p.Attrs(6, 5, 22), std::string(22, '.'));
    EXPECT_EQ(p.Text(6, 8, 18), "4:Sample measure 1") << "the old line is rewritten, not erased";
  });
  Key(keys::kDown, 1);
  Then([&] { EXPECT_EQ(HighlightRow(), 10); });
  Key(keys::kDown, 1);
  Then([&] { EXPECT_EQ(HighlightRow(), 10) << "a further KeyDown does nothing"; });
  Key(keys::kUp, 2);
  Then([&] { EXPECT_EQ(HighlightRow(), 6); });
  // Visit returns when the topic is left, so a script has to end with an Esc for the menu, after
  // another one if a view is still open.
  Keys({keys::kEsc});
  Visit(4, true);
}

TEST_F(ManagementTest, EnterOnTheSecondPairShowsSectionThreeUnderItsHeading) {
  WriteFiles({6, 2, 3, 2});
  Keys({keys::kDown, keys::kEnter});
  Then([&] {
    // The heading box at window rows 0 to 3, columns 2 to length + 5.
    const std::string name = "1:Sample measure 2";
    // The box leaves one blank on each side of the name: 18 characters give w = 20, a box on
    // window columns 2 to 23 and 78 - 20 - 4 = 54 blanks to its right.
    const std::size_t w = name.size() + 2;
    EXPECT_EQ(p.Text(6, 1, 78), "  ╔" + Repeat("═", w) + "╗" + std::string(78 - w - 4, ' '));
    EXPECT_EQ(p.Text(7, 1, 78), "  ║ " + name + " ║" + std::string(78 - w - 4, ' '));
    EXPECT_EQ(p.Text(8, 1, 78), "  ║" + std::string(w, ' ') + "║" + std::string(78 - w - 4, ' '));
    EXPECT_EQ(p.Text(9, 1, 78), "  ╚" + Repeat("═", w) + "╝" + std::string(78 - w - 4, ' '));
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(ViewLine(k), SectionLine("1:", 3, static_cast<std::size_t>(k)));
    // The three lines of text take rows 10 to 12. They fit the view, so row 23 carries no scroll
    // hint either.
    for (int row = 13; row <= 23; ++row) EXPECT_EQ(p.Text(row), "║" + std::string(78, ' ') + "║") << row;
    EXPECT_EQ(p.Text(5), "╔" + Repeat("═", 6) + kMainTitle + Repeat("═", 6) + "╗") << "menu window gone";
    EXPECT_EQ(p.Text(24), "╚" + Repeat("═", 78) + "╝") << "help window gone";
  });
  Keys({keys::kEnter});
  Then([&] { EXPECT_EQ(ViewLine(1), SectionLine("1:", 3, 1)) << "Enter does nothing in the view"; });
  Keys({keys::kEsc, keys::kEsc});
  Visit(1, true);
}

TEST_F(ManagementTest, TheViewIsBlankButForTheHeadingAndTheTextWhateverTheMenuHeight) {
  // The heading animation starts from the menu window's bottom row, which
  // for short menus lies close above its box's top.
  for (std::uint16_t menuLines : {std::uint16_t{2}, std::uint16_t{4}, std::uint16_t{6}, std::uint16_t{18}}) {
    SCOPED_TRACE(menuLines);
    // One count for the menu and one for each pair's section: 18 menu lines need 18 / 2 + 1 = 10
    // counts.
    std::vector<std::uint16_t> c(static_cast<std::size_t>(menuLines / 2 + 1), 1);
    c[0] = menuLines;
    WriteFiles(c);
    Keys({keys::kEnter});
    Then([&] {
      const std::string name = "1:Sample measure 1";
      const std::size_t w = name.size() + 2;
      const std::string rest(78 - w - 4, ' ');
      EXPECT_EQ(p.Text(6), "║  ╔" + Repeat("═", w) + "╗" + rest + "║");
      EXPECT_EQ(p.Text(7), "║  ║ " + name + " ║" + rest + "║");
      EXPECT_EQ(p.Text(8), "║  ║" + std::string(w, ' ') + "║" + rest + "║");
      EXPECT_EQ(p.Text(9), "║  ╚" + Repeat("═", w) + "╝" + rest + "║");
      EXPECT_EQ(p.Text(10), "║ " + SectionLine("1:", 2, 1) + " ║");
      for (int row = 11; row <= 23; ++row) EXPECT_EQ(p.Text(row), "║" + std::string(78, ' ') + "║") << row;
    });
    Keys({keys::kEsc, keys::kEsc});
    Visit(1, true);
  }
}

TEST_F(ManagementTest, TwelveLinesShowWithoutMarksAndThirteenScrollByOne) {
  WriteFiles({4, 12, 13});
  // The up mark is at column 10 and the down mark at column 12. Text and attributes are compared
  // together, so a mark that is blanked but leaves its attribute behind fails too.
  const auto marks = [&] { return p.Text(8, 10, 4) + "|" + p.Attrs(8, 10, 4); };
  // Pair 1: exactly twelve lines.
  Keys({keys::kEnter});
  Then([&] {
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(ViewLine(k), SectionLine("1:", 2, static_cast<std::size_t>(k)));
    EXPECT_EQ(p.Text(23), "║" + std::string(78, ' ') + "║") << "no \"Cursor keys scroll.\"";
    EXPECT_EQ(marks(), "    |....");
  });
  // Twelve lines in twelve rows leave nowhere to scroll, so both keys must keep the first and last
  // lines where they are.
  Keys({keys::kDown, keys::kUp});
  Then([&] {
    EXPECT_EQ(ViewLine(1), SectionLine("1:", 2, 1));
    EXPECT_EQ(ViewLine(12), SectionLine("1:", 2, 12));
    EXPECT_EQ(marks(), "    |....");
  });
  // Pair 2: thirteen lines.
  Keys({keys::kEsc, keys::kDown, keys::kEnter});
  const auto firstState = [&] {
    EXPECT_EQ(ViewLine(1), SectionLine("1:", 3, 1));
    EXPECT_EQ(ViewLine(12), SectionLine("1:", 3, 12));
    EXPECT_EQ(marks(), "  ▼ |..#.");
    EXPECT_EQ(p.Text(23, 31, 19), "Cursor keys scroll.");
  };
  Then(firstState);
  Keys({keys::kDown});
  const auto scrolled = [&] {
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(ViewLine(k), SectionLine("1:", 3, static_cast<std::size_t>(k) + 1));
    EXPECT_EQ(marks(), "▲   |#...");
  };
  Then(scrolled);
  Keys({keys::kDown});
  Then(scrolled);
  Keys({keys::kUp});
  Then(firstState);
  Keys({keys::kUp});
  Then(firstState);
  Keys({keys::kEsc, keys::kEsc});
  Visit(1, true);
}

TEST_F(ManagementTest, EscFromTheViewReturnsToTheSamePairAndASecondEscLeaves) {
  WriteFiles({6, 2, 2, 2});
  // A copy taken before the visit, to compare with the screen once the topic has closed its
  // windows.
  const ScreenCells before = p.Cells();
  Keys({keys::kDown, keys::kDown, keys::kEnter, keys::kEsc});
  Then([&] {
    EXPECT_EQ(HighlightRow(), 10);
    EXPECT_EQ(p.Text(6, 8, 18), "1:Sample measure 1");
    EXPECT_EQ(p.Text(12, 5, 70), "╚" + Repeat("═", 68) + "╝");
    // These rows lie between the menu window and the help window, within the area the view used,
    // so no text of the view may remain in them.
    for (int row = 13; row <= 21; ++row) EXPECT_EQ(p.Text(row), "║" + std::string(78, ' ') + "║") << row;
    EXPECT_EQ(p.Text(23, 9, 61), kHelp);
  });
  Keys({keys::kEnter});
  Then([&] { EXPECT_EQ(ViewLine(1), SectionLine("1:", 4, 1)) << "still the third pair"; });
  Keys({keys::kEsc, keys::kEsc});
  Visit(1, true);
  EXPECT_TRUE(std::equal(before.begin() + kCols, before.end(), p.Cells().begin() + kCols))
      << "every window removed (row 0 is the status line)";
  EXPECT_EQ(ui.windows.windowDepth(), 0);
}

TEST_F(ManagementTest, MissingFilesAreAnnouncedAndLeaveAnEmptyMenuForThatIncident) {
  struct Case {
    bool indexThere, dataThere;
    std::vector<std::string> notices;
  };
  const std::string index = "File not found:  \"manage.cdx\"";
  const std::string data = "File not found:  \"manage.cdf\"";
  for (const Case& c : {Case{false, true, {index}}, Case{true, false, {data}}, Case{false, false, {index, data}}}) {
    SCOPED_TRACE(c.notices.size() == 2 ? "both missing" : c.notices[0]);
    // Both files are written afresh in each pass, because the pass before has removed one or both
    // of them.
    WriteFiles({6, 2, 2, 2});
    Keys({keys::kEsc});
    Visit(7, true);  // an earlier incident's block in the table
    // Asserted, since an empty menu further down proves nothing unless the table held lines
    // beforehand.
    ASSERT_EQ(table.MenuLines(), 6);

    if (!c.indexThere) files.Remove(lay::kIndex.name);
    if (!c.dataThere) files.Remove(lay::kIndex.dataName);
    // The watch also holds the notices of earlier passes, so the comparison below starts at the
    // count reached here.
    const std::size_t noticesBefore = watch.notices().size();
    const auto emptyMenu = [&] {
      EXPECT_EQ(p.Text(5, 5, 70), "╔" + Repeat("═", 6) + kMenuTitle + Repeat("═", 7) + "╗");
      EXPECT_EQ(p.Text(6, 5, 70), "╚" + Repeat("═", 68) + "╝") << "a bare frame: no measure";
      for (int row = 7; row <= 21; ++row) EXPECT_EQ(p.Text(row), "║" + std::string(78, ' ') + "║") << row;
      EXPECT_EQ(HighlightRow(), -1);
    };
    Then(emptyMenu);
    // There is no pair to highlight, so Down has nothing to move to and Enter must not open a
    // view.
    Keys({keys::kDown, keys::kEnter});
    Then(emptyMenu);
    Keys({keys::kEsc});
    Visit(8, true);
    std::vector<std::string> seen(watch.notices().begin() + static_cast<std::ptrdiff_t>(noticesBefore), watch.notices().end());
    EXPECT_EQ(seen, c.notices);

    // A later visit from the same topic menu reads nothing and stays empty.
    const std::uint64_t opensBefore = files.counters().opens;
    Then(emptyMenu);
    Keys({keys::kEnter, keys::kEsc});
    Visit(8, false);
    EXPECT_EQ(watch.notices().size(), noticesBefore + c.notices.size());
    EXPECT_EQ(files.counters().opens, opensBefore);
  }
}

TEST_F(ManagementTest, LaterVisitsShowTheKeptTableUntilTheNextLoadingVisit) {
  WriteFiles({6, 2, 2, 2});
  Keys({keys::kDown, keys::kEsc});
  Visit(3, true);
  // A loading visit opens the index and the data file, hence 2. The count staying at 2 after the
  // next visit and reaching 4 after the last tells which visits read.
  EXPECT_EQ(files.counters().opens, 2u);

  // The files change; a visit from the same topic menu does not look.
  {
    ManagementFiles f;
    f.cdx.Put(0, "##");
    // Incident 3 is pointed at position 50 of the data file, where a block with a two-line menu
    // and a one-line section is put.
    PutEntry(f.cdx, 3, 50);
    PutBlock(f.cdf, 50, {2, 1}, "new:");
    Put(f);
  }
  Then([&] {
    EXPECT_EQ(HighlightRow(), 6) << "every visit starts on pair 1";
    EXPECT_EQ(p.Text(10, 8, 18), "3:Sample measure 3");
  });
  Keys({keys::kDown, keys::kEnter});
  Then([&] { EXPECT_EQ(ViewLine(1), SectionLine("3:", 3, 1)); });
  Keys({keys::kEsc, keys::kEsc});
  Visit(3, false);
  EXPECT_EQ(files.counters().opens, 2u);

  // After the main menu: read afresh.
  Then([&] {
    EXPECT_EQ(p.Text(6, 8, 20), "new:Sample measure 1");
    EXPECT_EQ(p.Text(8, 5, 70), "╚" + Repeat("═", 68) + "╝");
  });
  Keys({keys::kEsc});
  Visit(3, true);
  EXPECT_EQ(files.counters().opens, 4u);
}

TEST_F(ManagementTest, WhateverTheSectionsBeyondTenTheNinthPairShowsTheTenth) {
  for (std::size_t sections : {12u, 99u}) {
    SCOPED_TRACE(sections);
    // All sections but the menu and section 10 have five lines, so three lines followed by a blank
    // one identify section 10 and not a neighbour.
    std::vector<std::uint16_t> c(sections, 5);
    c[0] = 18;
    c[9] = 3;  // section 10
    WriteFiles(c);
    // Eight steps from pair 1 reach pair 9, which opens section 9 + 1 = 10.
    Key(keys::kDown, 8);
    Keys({keys::kEnter});
    Then([&] {
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(ViewLine(k), SectionLine("2:", 10, static_cast<std::size_t>(k)));
      EXPECT_EQ(ViewLine(4), std::string(76, ' '));
    });
    Keys({keys::kEsc, keys::kEsc});
    Visit(2, true);
  }
}

TEST_F(ManagementTest, ASectionCutToTwoHundredLinesScrollsToItsLastAndTheNextShowsRight) {
  WriteFiles({4, 250, 2});
  Keys({keys::kEnter});
  Key(keys::kDown, 188);
  Then([&] {
    EXPECT_EQ(ViewLine(1), SectionLine("1:", 2, 189));
    EXPECT_EQ(ViewLine(12), SectionLine("1:", 2, 200));
    EXPECT_EQ(p.Text(8, 10, 4), "▲   ") << "the last line kept is the end of the view";
  });
  Keys({keys::kDown});
  Then([&] { EXPECT_EQ(ViewLine(12), SectionLine("1:", 2, 200)); });
  // Section 3 comes after the cut one. Its own text appearing here shows that the 50 dropped lines
  // were passed over and not taken for its lines.
  Keys({keys::kEsc, keys::kDown, keys::kEnter});
  Then([&] {
    EXPECT_EQ(ViewLine(1), SectionLine("1:", 3, 1));
    EXPECT_EQ(ViewLine(2), SectionLine("1:", 3, 2));
  });
  Keys({keys::kEsc, keys::kEsc});
  Visit(1, true);
}

TEST_F(ManagementTest, AMenuBeyondEighteenLinesIsCutToTheScreen) {
  for (std::uint16_t menuLines : {std::uint16_t{19}, std::uint16_t{22}}) {
    SCOPED_TRACE(menuLines);
    std::vector<std::uint16_t> c(12, 1);
    // Twelve sections are more than enough for the nine pairs left when the menu is cut to 18
    // lines. Pair 9 stands on row 6 + 2 * 8 = 22.
    c[0] = menuLines;
    WriteFiles(c);
    Then([&] {
      EXPECT_EQ(p.Text(24, 5, 70), "╚" + Repeat("═", 68) + "╝") << "the menu window ends on the last row";
      EXPECT_EQ(p.Text(22, 8, 18), "5:Sample measure 9");
      EXPECT_EQ(p.Text(22, 46, 18), "5:When test case 9");
    });
    Key(keys::kDown, 9);
    Then([&] { EXPECT_EQ(HighlightRow(), 22) << "the ninth pair is the last"; });
    Keys({keys::kEnter});
    Then([&] { EXPECT_EQ(ViewLine(1), SectionLine("5:", 10, 1)); });
    Keys({keys::kEsc});
    Then([&] { EXPECT_EQ(HighlightRow(), 22); });
    Keys({keys::kEsc});
    Visit(5, true);
  }
}

TEST_F(ManagementTest, AFileOfNothingButDigitsStaysWithinTheScreen) {
  // Every count reads at its field's maximum: 99 sections of 999 lines,
  // and the file holds the first nine sections and more.
  ManagementFiles f{Bytes(), Bytes(lay::LinesAt(99) + lay::kLineStride * 999 * 10, '9')};
  f.cdx.Put(0, "##");
  // The index keeps entries of its normal form, so it is in the data file that the reader meets
  // the nines.
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) PutEntry(f.cdx, k, "000000");
  Put(f);
  Key(keys::kDown, 12);
  Then([&] { EXPECT_EQ(HighlightRow(), 22); });
  Keys({keys::kEnter});
  // More than the 188 steps that 200 lines allow, so the view has to stop at its end with the last
  // row still full.
  Key(keys::kDown, 250);
  Then([&] {
    EXPECT_EQ(ViewLine(12), std::string(76, '9'));
    EXPECT_EQ(p.Text(8, 10, 4), "▲   ");
  });
  Keys({keys::kEsc, keys::kEsc});
  Visit(1, true);
  EXPECT_EQ(ui.windows.windowDepth(), 0);
}

TEST_F(ManagementTest, AnEmptyMenuSectionOffersNothing) {
  // Section 2 has text, but an empty menu has no pair that leads to it.
  WriteFiles({0, 3});
  Keys({keys::kDown, keys::kDown, keys::kEnter, keys::kUp});
  Then([&] {
    EXPECT_EQ(p.Text(6, 5, 70), "╚" + Repeat("═", 68) + "╝");
    EXPECT_EQ(p.Text(7), "║" + std::string(78, ' ') + "║") << "Enter does nothing";
    EXPECT_EQ(HighlightRow(), -1);
  });
  Keys({keys::kEsc});
  Visit(1, true);
}

TEST_F(ManagementTest, AnUnpairedLastMeasureIsShownAndReachable) {
  // Five lines are three measures and two partner lines. The third measure stands alone on row 10
  // and the border follows on row 11, one row sooner than with six lines.
  WriteFiles({5, 1, 1, 2});
  Then([&] {
    EXPECT_EQ(p.Text(10, 5, 70), "║  " + Fit("1:Sample measure 3", 66) + "║") << "no partner line";
    EXPECT_EQ(p.Text(11, 5, 70), "╚" + Repeat("═", 68) + "╝");
  });
  // Two steps reach the third measure and the third is stopped. Enter then opens section 4, as it
  // would for a full pair.
  Key(keys::kDown, 3);
  Then([&] { EXPECT_EQ(HighlightRow(), 10); });
  Keys({keys::kEnter});
  Then([&] { EXPECT_EQ(ViewLine(2), SectionLine("1:", 4, 2)); });
  Keys({keys::kEsc, keys::kUp});
  Then([&] {
    EXPECT_EQ(HighlightRow(), 8);
    EXPECT_EQ(p.Text(10, 8, 18), "1:Sample measure 3");
  });
  Keys({keys::kEsc});
  Visit(1, true);
}

TEST_F(ManagementTest, APairWithoutATextSectionShowsOnlyItsHeading) {
  WriteFiles({6, 4, 4, 4});
  Keys({keys::kEsc});
  Visit(1, true);  // sections 2 and 3 of an earlier block are in the table

  WriteFiles({6, 2});  // three pairs, one text section
  Key(keys::kDown, 2);
  Keys({keys::kEnter});
  // Pair 3 leads to section 4, which the new block does not have. The heading still comes from the
  // menu, and the twelve blank rows show that the section 4 loaded earlier does not come through.
  Then([&] {
    EXPECT_EQ(p.Text(7, 5, 18), "1:Sample measure 3");
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(ViewLine(k), std::string(76, ' ')) << k;
  });
  // The first Down is pressed in the empty view. After Esc the two Ups lead from pair 3 back to
  // pair 1, whose section exists.
  Keys({keys::kDown, keys::kEsc, keys::kUp, keys::kUp, keys::kEnter});
  Then([&] { EXPECT_EQ(ViewLine(2), SectionLine("1:", 2, 2)); });
  Keys({keys::kEsc, keys::kEsc});
  Visit(1, true);
}

}  // namespace
}  // namespace misadose
