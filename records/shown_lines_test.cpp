/*
 * Checks the line models on a shelf filled by hand, with no file or reader involved. Each test
 * makes a LentShelf, so that the toxicity, therapy and management pointers have blocks behind
 * them, sets counts, ranges and texts directly, and looks at what ShownLinesOf returns. Between
 * them the tests cover counts beyond the tables, shown widths, closing lines, distinct places and
 * shared topics.
 */
#include "records/shown_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "records/block_heap.h"
#include "records/shelf.h"
#include "text/fields.h"

namespace misadose {
namespace {

using In = TopicPlace::In;

// A shelf with its line blocks, as the program lends them.
struct LentShelf {
  // The order of these members matters. `blocks` uses the other two when it is made, and members
  // are destroyed in reverse order, so it can hand its blocks back while the heap and the shelf
  // still exist.
  BlockHeap heap;
  std::unique_ptr<TopicShelf> shelf = std::make_unique<TopicShelf>();
  LineBlocks blocks{heap, *shelf};
};

// As a tuple, which has the ordering that std::set needs.
std::tuple<In, int, int> Key(const ShownLine& l) { return {l.place.in, l.place.part, l.place.line}; }

TEST(ShownLines, CountsBeyondTheTablesAreCutToThemOnce) {
  LentShelf s;
  TopicShelf& shelf = *s.shelf;
  shelf.toxicities.count = 9999;
  shelf.interventions.count = 9999;
  // Limited at both ends, this covers the therapy table from its first line to its last.
  shelf.interventions.ranges[0] = TherapyRange{-5, 99999};
  shelf.interventions.ranges[1] = TherapyRange{400, 7};  // past its end and backwards: no line
  shelf.management.counts[0] = 9999;  // menu lines
  for (int& c : shelf.management.counts) c = 9999;
  shelf.nonEnglish.abstractLines[3] = 9999;
  // LineBlocks lends no abstract blocks, so the test supplies one for every slot that the
  // oversized count can reach.
  for (auto& line : shelf.nonEnglish.abstracts[3]) line = s.heap.Allocate<Line76>();

  const TopicLines tox = ShownLinesOf(Topic::kToxicities, 1, shelf);
  EXPECT_EQ(tox.lines.size(), static_cast<std::size_t>(kToxLineCount));

  const TopicLines therapy = ShownLinesOf(Topic::kInterventions, 1, shelf);
  EXPECT_EQ(therapy.Part(In::kIndication, 0).size(), 1u);
  EXPECT_EQ(therapy.Part(In::kTherapy, 0).size(), static_cast<std::size_t>(kTherapyLineCount));
  EXPECT_TRUE(therapy.Part(In::kTherapy, 1).empty());
  EXPECT_EQ(therapy.Part(In::kIndication, kIndicationsMax - 1).size(), 1u) << "every indication the table holds";
  // One past the last indication: the count of 9999 must not produce it.
  EXPECT_TRUE(therapy.Part(In::kIndication, kIndicationsMax).empty());

  const TopicLines manage = ShownLinesOf(Topic::kManagement, 1, shelf);
  EXPECT_EQ(manage.Part(In::kMenu).size(), static_cast<std::size_t>(kManagementMenuLinesMax));
  // One text for each pair of menu lines, each cut to the section's table.
  for (int section = 1; section <= kManagementMenuLinesMax / 2; ++section) {
    EXPECT_EQ(manage.Part(In::kSection, section).size(), static_cast<std::size_t>(kManagementSectionLines));
  }
  EXPECT_TRUE(manage.Part(In::kSection, kManagementMenuLinesMax / 2 + 1).empty()) << "no menu line reaches it";

  const TopicLines nonEnglish = ShownLinesOf(Topic::kNonEnglish, 0, shelf);
  EXPECT_EQ(nonEnglish.Part(In::kAbstract, 3).size(), static_cast<std::size_t>(kAbstractLinesMax));
  EXPECT_EQ(nonEnglish.Part(In::kCitation, kNonEnglishReferences - 1).size(), static_cast<std::size_t>(kCitationLines));
  // Stays after the checks, because the abstract texts in `nonEnglish` are views of these blocks.
  FreeAbstracts(s.heap, shelf.nonEnglish);
}

TEST(ShownLines, EachLineHasTheWindowsWidthAndAPlaceOfItsOwn) {
  LentShelf s;
  TopicShelf& shelf = *s.shelf;
  // Four lines leave two before the closing pair, so index 1 is the last ordinary line.
  shelf.toxicities.count = 4;
  Assign(*shelf.toxicities.lines[0], std::string(80, 'x'));
  shelf.interventions.count = 1;
  // Inclusive at both ends, hence the two lines expected below, the first of them placed at 2 and
  // not at 0.
  shelf.interventions.ranges[0] = TherapyRange{2, 3};
  Assign(*shelf.interventions.lines[2], std::string(80, 'y'));

  const TopicLines tox = ShownLinesOf(Topic::kToxicities, 7, shelf);
  EXPECT_EQ(tox.incident, 7);
  ASSERT_EQ(tox.lines.size(), 4u);
  EXPECT_EQ(tox.lines[0].Shown(), std::string(kToxicityLineShown, 'x'));
  EXPECT_EQ(tox.lines[0].text.size(), 80u) << "the text as the data holds it";
  EXPECT_FALSE(tox.lines[1].closing);
  EXPECT_TRUE(tox.lines[2].closing && tox.lines[3].closing) << "the list's last two lines close every list";

  const TopicLines therapy = ShownLinesOf(Topic::kInterventions, 7, shelf);
  const std::span<const ShownLine> chart = therapy.Part(In::kTherapy, 0);
  ASSERT_EQ(chart.size(), 2u);
  EXPECT_EQ(chart[0].place, (TopicPlace{In::kTherapy, 0, 2})) << "the line's number in the therapy lines";
  EXPECT_EQ(chart[0].Shown(), std::string(kTherapyLineShown, 'y'));

  // The case topic is not among these: the shelf holds no record, so it would give no line to
  // check.
  for (const Topic topic : {Topic::kToxicities, Topic::kInterventions, Topic::kManagement, Topic::kReferences,
                            Topic::kNonEnglish}) {
    std::set<std::tuple<In, int, int>> places;
    // Binding to the member `lines` keeps the whole temporary model alive through the loop. A span
    // from Part on such a temporary would not do so.
    for (const ShownLine& l : ShownLinesOf(topic, 7, shelf).lines) {
      EXPECT_TRUE(places.insert(Key(l)).second) << "topic " << Describe(topic).Number() << ": one line per place";
    }
  }
}

TEST(ShownLines, ASharedTopicBelongsToNoIncidentAndKeepsWhatItMissed) {
  LentShelf s;
  // The missing file is passed in by hand and no read takes place. Incident 5 is given on purpose,
  // to see it replaced by 0.
  const TopicLines refs = ShownLinesOf(Topic::kReferences, 5, *s.shelf, {"sortref.cdf"});
  EXPECT_EQ(refs.incident, 0);
  ASSERT_EQ(refs.missing.size(), 1u);
  EXPECT_EQ(refs.missing[0], "sortref.cdf");
  EXPECT_EQ(refs.lines.size(), static_cast<std::size_t>(kReferenceLinesShown)) << "the list shows, empty";
  const TopicLines cases = ShownLinesOf(Topic::kCases, 5, *s.shelf);
  EXPECT_TRUE(cases.lines.empty()) << "no record read: no line";
}

}  // namespace
}  // namespace misadose
