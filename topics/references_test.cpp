/*
 * Runs the references topic on a headless screen with a reference file held in memory. Each test
 * first queues keys and checking steps, then calls Visit, which plays them while the topic waits
 * for input. The checks compare the fifteen list rows and the two scroll marks at each point of
 * the script. The list outlives a visit, so a test can show it again without reading the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "console/ui.h"
#include "frontmatter/status_line.h"
#include "records/data_files.h"
#include "records/layout.h"
#include "records/test_reference_file.h"
#include "tests/support/notice_watch.h"
#include "tests/support/text.h"
#include "topics/not_found.h"
#include "topics/topics.h"

namespace misadose {
namespace {

using testing::NoticeWatch;
using testing::RefLine;
using testing::ReferenceFile;
using testing::Repeat;
namespace lay = layout::sortref;

// The members depend on their order of declaration: watch and ui are built on p, and status on ui.
class ReferencesTest : public ::testing::Test {
 protected:
  ReferencesTest() {
    // Dots fill the screen so that cells a window covers and fails to restore would differ from
    // their surroundings.
    for (Cell& c : p.Cells()) c = Cell{'.', kAttrNormal};
    files.Put(lay::kFile, ReferenceFile());
  }

  // With load false the topic shows whatever the list already holds; with load true the
  // missing-file notices come before the topic's window.
  void Visit(bool load) {
    if (load) ShowMissingFiles(ui, ReadReferences(files, list));
    ReferencesTopic(ui, ShownLinesOf(list));
  }
  // Steps and keys share one script, so a step sees the screen as the keys queued before it left
  // it.
  void Then(std::function<void()> step) { p.Then(std::move(step)); }
  void Keys(std::initializer_list<KeyStroke> k) { p.Keys(k); }

  // The list area: screen rows 7 to 21, columns 2 to 77.
  void ExpectLinesFrom(std::uint32_t first) {
    for (int row = 7; row <= 21; ++row) {
      EXPECT_EQ(p.Text(row, 2, 76), RefLine(first + static_cast<std::uint32_t>(row - 7))) << "row " << row;
    }
  }
  // The two marks on the bottom inner row, text and attributes.
  std::string Marks() { return p.Text(23, 28, 2) + p.Text(23, 52, 2) + "|" + p.Attrs(23, 28, 2) + p.Attrs(23, 52, 2); }

  MemoryFiles files;
  HeadlessPlatform p;
  NoticeWatch watch{p};
  Ui ui{p};
  StatusLine status{ui};  // row 0
  ReferenceList list;
};

TEST_F(ReferencesTest, EntryShowsTheFirstFifteenLinesAndOnlyTheDownMark) {
  Then([&] {
    EXPECT_EQ(p.Text(5), "╔" + Repeat("═", 11) + "References" + Repeat("═", 35) + "ESC returns" + Repeat("═", 11) + "╗");
    EXPECT_EQ(p.Text(6), "║" + std::string(78, ' ') + "║");
    ExpectLinesFrom(1);
    EXPECT_EQ(p.Text(22), "║" + std::string(78, ' ') + "║");
    EXPECT_EQ(p.Text(23, 31, 19), "Cursor keys scroll.");
    EXPECT_EQ(Marks(), "  ▼ |..#.");
    EXPECT_EQ(p.Text(24), "╚" + Repeat("═", 78) + "╝");
  });
  Keys({keys::kUp, keys::kEnter});
  Then([&] {
    ExpectLinesFrom(1);
    EXPECT_EQ(Marks(), "  ▼ |..#.") << "KeyUp at the top and Enter do nothing";
  });
  // Each script has to end with ESC, the one key on which the topic returns.
  Keys({keys::kEsc});
  Visit(true);
}

TEST_F(ReferencesTest, KeyDownScrollsOneLineAndStopsWithLine190AtTheBottom) {
  Keys({keys::kDown});
  Then([&] {
    ExpectLinesFrom(2);
    EXPECT_EQ(Marks(), "▲ ▼ |#.#.");
  });
  p.Key(keys::kDown, 174);
  Then([&] {
    ExpectLinesFrom(176);
    EXPECT_EQ(Marks(), "▲   |#...");
  });
  Keys({keys::kDown});
  Then([&] {
    ExpectLinesFrom(176);
    EXPECT_EQ(Marks(), "▲   |#...");
  });
  Keys({keys::kUp});
  Then([&] {
    ExpectLinesFrom(175);
    EXPECT_EQ(Marks(), "▲ ▼ |#.#.");
  });
  Keys({keys::kEsc});
  Visit(true);
}

TEST_F(ReferencesTest, TheListIsReadOnceAndEveryVisitStartsAtTheTop) {
  Keys({keys::kDown, keys::kDown, keys::kEsc});
  Visit(true);
  // With the file gone, the second visit can only show lines kept from the first.
  files.Remove(lay::kFile);
  const ScreenCells before = p.Cells();
  Then([&] {
    ExpectLinesFrom(1);
    EXPECT_EQ(Marks(), "  ▼ |..#.");
  });
  Keys({keys::kDown});
  Then([&] { ExpectLinesFrom(2); });
  Keys({keys::kEsc});
  Visit(false);
  EXPECT_EQ(files.counters().opens, 1u);
  EXPECT_TRUE(watch.notices().empty());
  // Row 0 is left out of the comparison because it belongs to the status line.
  EXPECT_TRUE(std::equal(before.begin() + kCols, before.end(), p.Cells().begin() + kCols)) << "the window is removed";
  EXPECT_EQ(ui.windows.windowDepth(), 0);
}

TEST_F(ReferencesTest, AMissingFileIsAnnouncedAndTheListStaysBlank) {
  files.Remove(lay::kFile);
  Then([&] {
    for (int row = 7; row <= 21; ++row) EXPECT_EQ(p.Text(row, 2, 76), std::string(76, ' ')) << row;
    // The blank list keeps its full number of lines, so the down mark still shows.
    EXPECT_EQ(Marks(), "  ▼ |..#.");
  });
  Keys({keys::kDown});
  Then([&] { EXPECT_EQ(Marks(), "▲ ▼ |#.#.") << "scrolling works as usual"; });
  Keys({keys::kEsc});
  Visit(true);
  EXPECT_EQ(watch.notices(), std::vector<std::string>{"File not found:  \"sortref.cdf\""});
  // The elapsed time includes the four seconds of the notice.
  EXPECT_GE(p.ElapsedMs(), 4000u);
}

}  // namespace
}  // namespace misadose
