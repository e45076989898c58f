/*
 * Checks how the counts, ranges and texts on a shelf become a topic's lines, sections and places.
 * Each test borrows a shelf with its line blocks, writes straight into the tables with no reader
 * or data file involved, and passes the shelf to ShownLinesOf. The resulting model is then
 * examined part by part, by place, or flattened into an outline. Its texts are views, so the shelf
 * and its blocks must outlive each model that is read. One shelf often serves several topics in a
 * test, so what an earlier step wrote is still there for the later ones.
 */
#include "records/shown_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>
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
  BlockHeap heap;
  std::unique_ptr<TopicShelf> shelf = std::make_unique<TopicShelf>();
  // Declared last because it is built from the heap and the shelf above. Members are destroyed in
  // reverse order, so both still exist when the blocks go.
  LineBlocks blocks{heap, *shelf};
};

// A place as a tuple, which brings the ordering that std::set needs to spot duplicates.
std::tuple<In, int, int> Key(const ShownLine& l) { return {l.place.in, l.place.part, l.place.line}; }

TEST(ShownLines, CountsBeyondTheTablesAreCutToThemOnce) {
  LentShelf s;
  TopicShelf& shelf = *s.shelf;
  shelf.toxicities.count = 9999;
  shelf.interventions.count = 9999;
  // Both ends of a range count as lines, numbered from 0. This one is cut to 0 through 499, the
  // whole table of 500.
  shelf.interventions.ranges[0] = TherapyRange{-5, 99999};
  shelf.interventions.ranges[1] = TherapyRange{400, 7};  // past its end and backwards: no line
  shelf.management.counts[0] = 9999;                     // menu lines
  for (int& c : shelf.management.counts) c = 9999;
  shelf.nonEnglish.abstractLines[3] = 9999;
  // The blocks of an abstract do not come with the lent shelf, so the test allocates one for each
  // slot. The lines left after the cut then have storage to view.
  for (auto& line : shelf.nonEnglish.abstracts[3]) line = s.heap.Allocate<Line76>();

  const TopicLines tox = ShownLinesOf(Topic::kToxicities, 1, shelf);
  EXPECT_EQ(tox.lines.size(), static_cast<std::size_t>(kToxLineCount));

  const TopicLines therapy = ShownLinesOf(Topic::kInterventions, 1, shelf);
  // An indication has one line of its own, its name, which stands apart from the therapy lines of
  // its chart.
  EXPECT_EQ(therapy.Part(In::kIndication, 0).size(), 1u);
  EXPECT_EQ(therapy.Part(In::kTherapy, 0).size(), static_cast<std::size_t>(kTherapyLineCount));
  EXPECT_TRUE(therapy.Part(In::kTherapy, 1).empty());
  // Parts count from 0 here, so 49 is the last of the 50 indications and 50 is already past the
  // table.
  EXPECT_EQ(therapy.Part(In::kIndication, kIndicationsMax - 1).size(), 1u) << "every indication the table holds";
  EXPECT_TRUE(therapy.Part(In::kIndication, kIndicationsMax).empty());

  const TopicLines manage = ShownLinesOf(Topic::kManagement, 1, shelf);
  EXPECT_EQ(manage.Part(In::kMenu).size(), static_cast<std::size_t>(kManagementMenuLinesMax));
  // One text for each pair of menu lines, each cut to the section's table.
  for (int section = 1; section <= kManagementMenuLinesMax / 2; ++section) {
    EXPECT_EQ(manage.Part(In::kSection, section).size(), static_cast<std::size_t>(kManagementSectionLines));
  }
  // The menu is cut to 18 lines, which make 9 pairs. Part 10 therefore stays empty, although every
  // count was set to 9999.
  EXPECT_TRUE(manage.Part(In::kSection, kManagementMenuLinesMax / 2 + 1).empty()) << "no menu line reaches it";

  const TopicLines nonEnglish = ShownLinesOf(Topic::kNonEnglish, 0, shelf);
  EXPECT_EQ(nonEnglish.Part(In::kAbstract, 3).size(), static_cast<std::size_t>(kAbstractLinesMax));
  EXPECT_EQ(nonEnglish.Part(In::kCitation, kNonEnglishReferences - 1).size(), static_cast<std::size_t>(kCitationLines));
  // The test allocated these blocks, so it hands them back itself. The lines in nonEnglish view
  // them and must not be read after this.
  FreeAbstracts(s.heap, shelf.nonEnglish);
}

TEST(ShownLines, EachLineHasTheWindowsWidthAndAPlaceOfItsOwn) {
  LentShelf s;
  TopicShelf& shelf = *s.shelf;
  shelf.toxicities.count = 4;
  // 80 characters are more than either window shows (77 and 78), so a cut at the wrong width
  // changes the result.
  Assign(*shelf.toxicities.lines[0], std::string(80, 'x'));
  shelf.interventions.count = 1;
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

  for (const Topic topic :
       {Topic::kToxicities, Topic::kInterventions, Topic::kManagement, Topic::kReferences, Topic::kNonEnglish}) {
    // A new set for each topic, since the key does not carry the topic and places need to differ
    // only within one.
    std::set<std::tuple<In, int, int>> places;
    for (const ShownLine& l : ShownLinesOf(topic, 7, shelf).lines) {
      EXPECT_TRUE(places.insert(Key(l)).second) << "topic " << Describe(topic).Number() << ": one line per place";
    }
  }
}

// Each line's section (by its title, "" for none), its item, and whether
// it carries a timeline or is the value of the line before it.
struct Outlined {
  std::string section;
  int item = 0;
  bool timed = false;
  bool value = false;
  friend bool operator==(const Outlined&, const Outlined&) = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print a mismatch, so it must
// stay in the namespace of Outlined.
void PrintTo(const Outlined& o, std::ostream* os) {
  *os << "{\"" << o.section << "\" " << o.item << (o.timed ? " timed" : "") << (o.value ? " value" : "") << "}";
}

std::vector<Outlined> Outline(const TopicLines& topic) {
  std::vector<Outlined> out;
  for (const ShownLine& l : topic.lines) {
    // Section -1 means the line is in none. It has to be caught before the cast, which would turn
    // it into a huge index.
    const std::string title = l.section < 0 ? "" : topic.sections[static_cast<std::size_t>(l.section)].Title();
    out.push_back({title, l.item, l.Timed(), l.valueOfPrevious});
  }
  return out;
}

TEST(ShownLines, TheOutlineGivesEachLineItsSectionItemAndTimeline) {
  LentShelf s;
  TopicShelf& shelf = *s.shelf;
  // Two toxicity entries (the first of two text lines), then the closing
  // empty line and end line.
  const char* tox[] = {"first", "text", "", "second", "", "", "END"};
  shelf.toxicities.count = 7;
  for (int i = 0; i < 7; ++i) Assign(*shelf.toxicities.lines[i], tox[i]);
  // An empty line belongs to the entry it ends, and only an entry's first line is timed. The last
  // two of the seven lines close the list and fall into no section.
  EXPECT_EQ(Outline(ShownLinesOf(Topic::kToxicities, 1, shelf)), (std::vector<Outlined>{{"toxicity 1", 0, true},
                                                                                        {"toxicity 1"},
                                                                                        {"toxicity 1"},
                                                                                        {"toxicity 2", 0, true},
                                                                                        {"toxicity 2"},
                                                                                        {""},
                                                                                        {""}}));

  // Two therapies with their empty line; one of three lines; two lines,
  // too few to be a therapy with a timeline.
  shelf.interventions.count = 3;
  Assign(shelf.interventions.indications[0], "Ind A");
  Assign(shelf.interventions.indications[1], "Ind B");
  Assign(shelf.interventions.indications[2], "Ind C");
  // Eight lines, 0 through 7, make two groups of three therapy lines and an empty one. No therapy
  // text is written in this test, so the grouping expected below follows from position in the
  // range alone. The empty lines have item 0, as they belong to the indication and not to a
  // therapy.
  shelf.interventions.ranges[0] = TherapyRange{0, 7};
  shelf.interventions.ranges[1] = TherapyRange{8, 10};
  shelf.interventions.ranges[2] = TherapyRange{11, 12};
  const TopicLines therapy = ShownLinesOf(Topic::kInterventions, 1, shelf);
  const std::string a = "indication 1: Ind A", b = "indication 2: Ind B", c = "indication 3: Ind C";
  EXPECT_EQ(Outline(therapy), (std::vector<Outlined>{{a},
                                                     {a, 1, true},
                                                     {a, 1},
                                                     {a, 1},
                                                     {a, 0},
                                                     {a, 2, true},
                                                     {a, 2},
                                                     {a, 2},
                                                     {a, 0},
                                                     {b},
                                                     {b, 1, true},
                                                     {b, 1},
                                                     {b, 1},
                                                     {c},
                                                     {c, 1},
                                                     {c, 1}}));
  EXPECT_EQ(therapy.sections[0].TimelineName(2), "indication 1 therapy 2");

  // The menu's pairs: a measure, and its "when" as the value beside it; a
  // text for each measure, under its name.
  shelf.management.counts[0] = 3;
  Assign(shelf.management.menu[0], "M1");
  Assign(shelf.management.menu[1], "when 1");
  Assign(shelf.management.menu[2], "M2");
  shelf.management.counts[1] = 1;
  shelf.management.counts[2] = 1;
  EXPECT_EQ(
      Outline(ShownLinesOf(Topic::kManagement, 1, shelf)),
      (std::vector<Outlined>{{"menu"}, {"menu", 0, false, true}, {"menu"}, {"measure 1: M1"}, {"measure 2: M2"}}));

  shelf.nonEnglish.abstractLines[0] = 1;
  shelf.nonEnglish.abstracts[0][0] = s.heap.Allocate<Line76>();
  const std::vector<Outlined> nonEnglish = Outline(ShownLinesOf(Topic::kNonEnglish, 0, shelf));
  // Guards the indexing below: four citation lines at 0 to 3, the single abstract line at 4, and
  // the next reference from 5.
  ASSERT_GE(nonEnglish.size(), static_cast<std::size_t>(kCitationLines + 2));
  EXPECT_EQ(nonEnglish[0], Outlined{"reference 1"});
  EXPECT_EQ(nonEnglish[kCitationLines], Outlined{"reference 1 abstract"});
  EXPECT_EQ(nonEnglish[kCitationLines + 1], Outlined{"reference 2"});
  FreeAbstracts(s.heap, shelf.nonEnglish);
}

TEST(ShownLines, ASharedTopicBelongsToNoIncidentAndKeepsWhatItMissed) {
  LentShelf s;
  // Incident 5 is passed on purpose: a shared topic must report 0 whatever the caller gives.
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
