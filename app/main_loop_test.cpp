#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "tests/support/menu_journey.h"
#include "tests/support/menu_screen.h"
#include "text/fields.h"

namespace misadose {
namespace {

struct Visit {
  int topic = 0;
  std::uint16_t incident = 0;  // 0 for the two reference topics
  bool firstCall = false;
  std::uint16_t countSeen = 0;  // the kept count the topic was handed
  std::string titleShown;       // row 2 from column 37: the title box at the top right
  int depth = 0;
};

// Topic doubles: each records its visit and, on a first call, "loads" by
// leaving something in what the main loop keeps for it.
class RecordingTopics final : public TopicScreens {
 public:
  RecordingTopics(Ui& ui, HeadlessPlatform& p, ShellBuffers& b) : ui_(ui), p_(p), b_(b) {}

  void Cases(std::uint16_t incident) override { Record(1, incident, true, 0); }
  void Toxicities(std::uint16_t incident, bool firstCall, ToxLines& lines, std::uint16_t& lineCount) override {
    Record(2, incident, firstCall, lineCount);
    EXPECT_EQ(&lines, &b_.toxLines);
    if (firstCall) lineCount = 42;
  }
  void Interventions(std::uint16_t incident, bool firstCall, Indications& indications, TherapyLines& lines,
                     std::uint16_t& indicationCount, TherapyRanges& ranges) override {
    Record(3, incident, firstCall, indicationCount);
    EXPECT_EQ(&lines, &b_.therapyLines);
    if (firstCall) {
      indicationCount = 3;
      Assign(indications[1], "kept indication");
      ranges[1] = TherapyRange{1, 9};
    } else {
      EXPECT_EQ(Text(indications[1]), "kept indication");
      EXPECT_EQ(ranges[1].last, 9);
    }
  }
  void Management(std::uint16_t incident, bool firstCall, ManagementCounts& counts, ManagementMenu& menu,
                  ManagementTexts& texts) override {
    Record(4, incident, firstCall, counts[1]);
    EXPECT_EQ(&texts, &b_.managementTexts);
    if (firstCall) {
      counts[1] = 7;
      Assign(menu[1], "kept measure");
    } else {
      EXPECT_EQ(Text(menu[1]), "kept measure");
    }
  }
  void References(ReferenceLines& lines, bool firstCall) override {
    Record(5, 0, firstCall, 0);
    EXPECT_EQ(&lines, &b_.referenceLines);
  }
  void NonEnglish(NonEnglishCitations& citations, AbstractLines& abstracts, AbstractCounts& counts,
                  NonEnglishIntro& intro, bool firstCall) override {
    Record(6, 0, firstCall, counts[1]);
    EXPECT_EQ(&citations, &b_.nonEnglishCitations);
    EXPECT_EQ(&abstracts, &b_.abstractLines);
    EXPECT_EQ(&intro, &b_.nonEnglishIntro);
    if (!firstCall) return;
    // Abstract i gets (i mod 5) lines; abstract 2 the whole table, with a
    // count that claims more than the table holds.
    for (std::size_t i = 1; i <= kNonEnglishReferences; ++i) {
      std::size_t lines = i == 2 ? kAbstractLinesMax : i % 5;
      if (!allocateAbstracts) lines = 0;
      for (std::size_t j = 1; j <= lines; ++j) abstracts[i][j] = ui_.heap.Allocate<Line76>();
      counts[i] = static_cast<std::uint16_t>(i == 2 && lines > 0 ? kAbstractLinesMax + 10 : lines);
      abstractBlocks += lines;
    }
  }

  std::vector<Visit> VisitsOf(int topic) const {
    std::vector<Visit> out;
    for (const Visit& v : visits) {
      if (v.topic == topic) out.push_back(v);
    }
    return out;
  }

  std::vector<Visit> visits;
  bool allocateAbstracts = true;
  std::size_t abstractBlocks = 0;

 private:
  void Record(int topic, std::uint16_t incident, bool firstCall, std::uint16_t countSeen) {
    visits.push_back(Visit{topic, incident, firstCall, countSeen, p_.Text(2, 37), ui_.windows.windowDepth()});
  }

  Ui& ui_;
  HeadlessPlatform& p_;
  ShellBuffers& b_;
};

class MainLoopTest : public ::testing::Test, protected testing::MenuScreen {
 protected:
  MainLoopTest() {
    DrawTitleBar(ui);
    before = p.Cells();
  }
  void RunLoop() {
    MainLoop(ui, topics, buffers.therapyLines, buffers.toxLines, buffers.managementTexts, buffers.referenceLines,
             buffers.nonEnglishCitations, buffers.abstractLines, buffers.nonEnglishIntro);
    EXPECT_TRUE(p.ScriptEmpty()) << "the loop ended where the script did";
    EXPECT_EQ(ui.windows.windowDepth(), 2) << "background and title bar only";
    EXPECT_TRUE(testing::SameBelowStatusLine(p.Cells(), before));
  }
  std::vector<bool> FirstCalls(int topic) const {
    std::vector<bool> out;
    for (const Visit& v : topics.VisitsOf(topic)) out.push_back(v.firstCall);
    return out;
  }
  std::vector<std::uint16_t> Incidents(int topic) const {
    std::vector<std::uint16_t> out;
    for (const Visit& v : topics.VisitsOf(topic)) out.push_back(v.incident);
    return out;
  }

  ShellBuffers buffers;
  RecordingTopics topics{ui, p, buffers};
  testing::MenuJourney journey{p};
  ScreenCells before{};
};

TEST_F(MainLoopTest, EscInTheMainMenuEndsTheLoopAtOnce) {
  journey.Quit();
  RunLoop();
  EXPECT_TRUE(topics.visits.empty());
  EXPECT_EQ(ui.heap.freed(), 0u);
}

// Each topic visited twice under nitrogen mustard IV overdose, once more
// after choosing the same incident again, then twice under methotrexate
// intrathecal overdose.
TEST(MainLoopCaching, EachTopicReadsAsOftenAsItsLifetimeSays) {
  struct Case {
    int topic;
    std::vector<bool> firstCalls;
  };
  const Case cases[] = {
      {1, {true, true, true, true, true}},      // no flag: read on every visit
      {2, {true, false, true, true, false}},    // once per choice from the main menu
      {3, {true, false, true, true, false}},    // the same
      {4, {true, false, true, true, false}},    // the same
      {5, {true, false, false, false, false}},  // once per run
      {6, {true, false, false, false, false}},  // the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("topic " + std::to_string(c.topic));
    testing::MenuScreen s;
    DrawTitleBar(s.ui);
    ShellBuffers buffers;
    RecordingTopics topics{s.ui, s.p, buffers};
    testing::MenuJourney journey{s.p};
    journey.Incident(9, 2).Topic(c.topic).Topic(c.topic).Back();
    journey.Incident(9, 2).Topic(c.topic).Back();
    journey.Incident(7, 1).Topic(c.topic).Topic(c.topic).Back().Quit();
    MainLoop(s.ui, topics, buffers.therapyLines, buffers.toxLines, buffers.managementTexts, buffers.referenceLines,
             buffers.nonEnglishCitations, buffers.abstractLines, buffers.nonEnglishIntro);
    EXPECT_TRUE(s.p.ScriptEmpty());
    std::vector<bool> firsts;
    for (const Visit& v : topics.visits) {
      EXPECT_EQ(v.topic, c.topic) << "no other topic is called";
      firsts.push_back(v.firstCall);
    }
    EXPECT_EQ(firsts, c.firstCalls);
    if (c.topic <= 4) {
      std::vector<std::uint16_t> incidents;
      for (const Visit& v : topics.visits) incidents.push_back(v.incident);
      EXPECT_EQ(incidents, (std::vector<std::uint16_t>{6, 6, 6, 1, 1}));
    }
  }
}

TEST_F(MainLoopTest, TheFlagsAreIndependentAndTheKeptCountsSurviveAsTheyShould) {
  journey.Incident(12, 2).Topic(2).Topic(3).Topic(2).Topic(4).Topic(3).Topic(5).Back();
  journey.Incident(13, 1).Topic(4).Topic(2).Topic(3).Topic(5).Topic(2).Back().Quit();
  RunLoop();
  EXPECT_EQ(FirstCalls(2), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(FirstCalls(3), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(FirstCalls(4), (std::vector<bool>{true, true}));
  EXPECT_EQ(FirstCalls(5), (std::vector<bool>{true, false}));
  EXPECT_EQ(Incidents(2), (std::vector<std::uint16_t>{10, 10, 12, 12}));
  EXPECT_EQ(Incidents(4), (std::vector<std::uint16_t>{10, 12}));
  std::vector<std::uint16_t> toxCounts, indicationCounts;
  for (const Visit& v : topics.VisitsOf(2)) toxCounts.push_back(v.countSeen);
  for (const Visit& v : topics.VisitsOf(3)) indicationCounts.push_back(v.countSeen);
  EXPECT_EQ(toxCounts, (std::vector<std::uint16_t>{0, 42, 0, 42})) << "the toxicity line count starts at 0 per choice";
  EXPECT_EQ(indicationCounts, (std::vector<std::uint16_t>{0, 3, 3})) << "kept by the topic itself";
}

TEST_F(MainLoopTest, TopicsRunUnderTheTitleBoxAndTheMenusReopenWhereTheyWereLeft) {
  journey.Incident(11, 1).Topic(4);
  journey.Then([&] {
    EXPECT_EQ(p.Attrs(14, 22, 20), std::string(20, 'R')) << "the topic menu reopens on the topic left";
    EXPECT_EQ(p.CursorRow(), 14);
  });
  journey.Topic(6).Then([&] { EXPECT_EQ(p.CursorRow(), 16); });
  journey.Back().Then([&] {
    EXPECT_EQ(p.Attrs(11, 3, 18), std::string(18, 'R')) << "the main menu reopens on the class chosen";
    EXPECT_EQ(p.CursorRow(), 11);
  });
  journey.Incident(17, 3).Then(
      [&] { EXPECT_EQ(p.CursorRow(), 11) << "a new choice opens the topic menu on its first topic"; });
  journey.Topic(1).Back().Quit();
  RunLoop();
  ASSERT_EQ(topics.visits.size(), 3u);
  EXPECT_EQ(topics.visits[0].titleShown, "║  pyrimidine analog intrathecal overdose ║");
  EXPECT_EQ(topics.visits[1].titleShown, "║  pyrimidine analog intrathecal overdose ║");
  EXPECT_EQ(topics.visits[2].titleShown, "║  podophyllin injection ║" + testing::Repeat("▒", 17));
  EXPECT_EQ(topics.visits[2].incident, 19);
  for (const Visit& v : topics.visits) EXPECT_EQ(v.depth, 3) << "only the title box above the title bar";
}

TEST_F(MainLoopTest, TheAbstractBlocksAreFreedExactlyOnceAtTheEnd) {
  const std::size_t live = ui.heap.live();
  journey.Incident(7, 2).Topic(6).Topic(6).Back().Incident(8, 1).Topic(6).Back().Quit();
  RunLoop();
  std::size_t expected = kAbstractLinesMax;
  for (std::size_t i = 1; i <= kNonEnglishReferences; ++i) expected += i == 2 ? 0 : i % 5;
  EXPECT_EQ(topics.abstractBlocks, expected);
  EXPECT_EQ(ui.heap.freed(), expected) << "abstract 2 claims more lines than the table holds: only its 50 go";
  EXPECT_EQ(ui.heap.live(), live);
}

TEST_F(MainLoopTest, NothingIsFreedWhenTheAbstractsWereNotLoaded) {
  topics.allocateAbstracts = false;  // as when the file is missing: every count stays 0
  journey.Incident(16, 1).Topic(6).Topic(5).Back().Quit();
  RunLoop();
  EXPECT_EQ(topics.VisitsOf(6).size(), 1u);
  EXPECT_EQ(ui.heap.freed(), 0u);
}

}  // namespace
}  // namespace misadose
