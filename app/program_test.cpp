/*
 * Runs the whole of RunProgram on a headless platform from a scripted list of keys and checks.
 * Each test queues its script first, because RunProgram returns only once the program has quit;
 * the lambdas given to Then look at the screen and heap midway, and the expectations after the
 * call look at what is left. The heap's counters show whether the blocks taken at start-up and by
 * the topics were given back.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include <string>

#include "console/headless_platform.h"
#include "frontmatter/status_line.h"
#include "tests/support/menu_journey.h"
#include "tests/support/text.h"

namespace misadose {
namespace {

using testing::Repeat;

// Topics that do nothing but, on its first loading visit, the non-English
// topic, which allocates abstract blocks as the real one does.
class QuietTopics final : public TopicScreens {
 public:
  explicit QuietTopics(BlockHeap& heap) : heap_(heap) {}
  Ended Show(Topic topic, int, bool load, TopicShelf& shelf, FindOver*) override {
    ++visits;
    // A visit without the load flag allocates nothing, so the block pointers already on the shelf
    // are not overwritten and lost.
    if (topic != Topic::kNonEnglish || !load) return Ended::kBack;
    for (int i = 0; i < kNonEnglishReferences; ++i) {
      shelf.nonEnglish.abstractLines[i] = 3;
      for (int j = 0; j < 3; ++j) shelf.nonEnglish.abstracts[i][j] = heap_.Allocate<Line76>();
    }
    return Ended::kBack;
  }
  int visits = 0;

 private:
  BlockHeap& heap_;
};

class ProgramTest : public ::testing::Test {
 protected:
  HeadlessPlatform p;
  Ui ui{p};
  StatusLine status{ui};
  BlockHeap heap;
  QuietTopics topics{heap};
  testing::MenuJourney journey{p};
};

TEST_F(ProgramTest, StartUpRunsItsStepsInOrderAndEscEndsTheRun) {
  // Queued ahead of the first key, so it sees the intro page before Enter is taken.
  journey.Then([&] {
    EXPECT_TRUE(p.BreakEnabled());
    EXPECT_GE(p.ElapsedMs(), 2000u) << "the title screen stayed before the disclaimer";
    EXPECT_EQ(heap.live(), 2730u) << "the line blocks are allocated before the intro pages";
    EXPECT_EQ(ui.windows.windowDepth(), 2) << "background and the intro window";
    EXPECT_EQ(p.Text(21, 26, 25), "Press any key to continue");
    EXPECT_EQ(p.Text(12, 0, 5), Repeat("▒", 5)) << "the shaded background beside the page";
    EXPECT_EQ(p.Text(0, 0, 5) + p.Text(24, 0, 5), std::string(10, ' '));
  });
  p.Key(keys::kEnter);
  p.Key(keys::Char('n'));
  journey.Then([&] {
    // Columns 0 to 35 hold the frame, 1 + 34 + 1 cells; the 37th cell is the background's shade
    // just outside it.
    EXPECT_EQ(p.Rows(1, 3, 0, 37),
              "╔" + Repeat("═", 34) + "╗▒\n║ Antineoplastic medication errors ║▒\n╚" + Repeat("═", 34) + "╝▒");
    EXPECT_EQ(ui.windows.windowDepth(), 6) << "background, title bar, the three main menu windows and the hint line";
    EXPECT_EQ(p.Text(0, 24, 13), "March 7, 1995") << "the status line on row 0";
  });
  journey.Quit();
  EXPECT_EQ(RunProgram(ui, heap, topics), 0);
  EXPECT_TRUE(p.ScriptEmpty());
  EXPECT_EQ(heap.allocated(), 2730u);
  EXPECT_EQ(heap.freed(), 2730u);
  EXPECT_EQ(heap.live(), 0u);
  EXPECT_EQ(ui.windows.windowDepth(), 0);
  EXPECT_EQ(topics.visits, 0);
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(p.Text(r), std::string(80, ' ')) << "the screen is cleared, row " << r;
}

TEST_F(ProgramTest, ARunThroughTheTopicsFreesEveryBlockItAllocated) {
  p.Keys({keys::kEnter, keys::kEnter});
  journey.Incident(9, 3).Topic(6).Topic(2).Topic(6).Back().Incident(15, 4).Topic(1).Topic(6).Back().Quit();
  EXPECT_EQ(RunProgram(ui, heap, topics), 0);
  EXPECT_TRUE(p.ScriptEmpty());
  EXPECT_EQ(topics.visits, 5);
  // Five visits, but one load of 38 references with 3 lines each: 2730 + 114 = 2844 blocks.
  EXPECT_EQ(heap.allocated(), 2730u + 38u * 3u);
  EXPECT_EQ(heap.freed(), heap.allocated());
  EXPECT_EQ(heap.live(), 0u);
  EXPECT_EQ(ui.windows.windowDepth(), 0);
}

}  // namespace
}  // namespace misadose
