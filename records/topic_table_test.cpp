/*
 * Holds the topic table to what its users take from it: rows numbered by their place, one row for
 * each topic, readers that name the files they could not open, and damage notes kept by menu row.
 * The static_asserts run EachTopicOnce at build time on one good table and four bad ones, each
 * failing a different check in it. The reading tests set up a heap, a shelf and the LineBlocks
 * tied to both before a reader runs.
 */
#include "records/topic_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "records/data_files.h"

namespace misadose {
namespace {

TEST(TopicTable, RowsAndNumbersFollowTheTableAndEveryTopicIsDescribedOnce) {
  std::set<Topic> seen;
  int row = 0;
  for (const TopicDescriptor& d : TopicTable()) {
    EXPECT_TRUE(seen.insert(d.id).second);
    EXPECT_EQ(d.MenuRow(), row);
    EXPECT_EQ(d.Number(), row + 1);
    // Compares addresses: Describe must give the table's own row, since a reference to a copy
    // would not stay valid for callers that keep its address.
    EXPECT_EQ(&Describe(d.id), &d);
    EXPECT_EQ(TopicName(d.id), d.menuName);
    EXPECT_FALSE(d.menuName.empty());
    EXPECT_FALSE(d.files.empty());
    // A topic shared by every incident is read once a run.
    EXPECT_EQ(d.Shared(), d.reload == TopicReload::kOncePerRun) << d.menuName;
    ++row;
  }
  // With no id seen twice above, a count equal to kTopicCount leaves no topic without a row.
  EXPECT_EQ(row, kTopicCount);
  // These descriptors are copies outside the table, so a MenuRow worked out from the object's own
  // address would fail here.
  const std::vector<TopicDescriptor> shared = SharedTopics();
  ASSERT_FALSE(shared.empty());
  for (const TopicDescriptor& d : shared) EXPECT_EQ(d.MenuRow(), Describe(d.id).MenuRow()) << "a copy keeps its row";
}

// The compile-time check every table keyed by topic asserts.
struct Row {
  Topic id;
  int value;
};
// A value of 0 stands for a row left unfilled, which is what an omitted member gets in aggregate
// initialization.
constexpr auto kFilled = [](const Row& r) { return r.value != 0; };
using enum Topic;
static_assert(EachTopicOnce(
    std::to_array<Row>(
        {{kCases, 1}, {kToxicities, 1}, {kInterventions, 1}, {kManagement, 1}, {kReferences, 1}, {kNonEnglish, 1}}),
    kFilled));
static_assert(
    !EachTopicOnce(
        std::to_array<Row>({{kCases, 1}, {kToxicities, 1}, {kInterventions, 1}, {kManagement, 1}, {kReferences, 1}}),
        kFilled),
    "a row missing");
// Six rows pass the size check, so only the comparison of rows 5 and 4 can reject this table.
static_assert(!EachTopicOnce(std::to_array<Row>({{kCases, 1},
                                                 {kToxicities, 1},
                                                 {kInterventions, 1},
                                                 {kManagement, 1},
                                                 {kReferences, 1},
                                                 {kReferences, 1}}),
                             kFilled),
              "a topic twice");
static_assert(!EachTopicOnce(std::to_array<Row>({{kCases, 1},
                                                 {kToxicities, 1},
                                                 {kInterventions, 0},
                                                 {kManagement, 1},
                                                 {kReferences, 1},
                                                 {kNonEnglish, 1}}),
                             kFilled),
              "a row not filled");
// kTopicCount is the first value past the enumeration; size, filling and uniqueness are all in
// order, which leaves the range check to refuse it.
static_assert(!EachTopicOnce(std::to_array<Row>({{kCases, 1},
                                                 {kToxicities, 1},
                                                 {kInterventions, 1},
                                                 {kManagement, 1},
                                                 {kReferences, 1},
                                                 {static_cast<Topic>(kTopicCount), 1}}),
                             kFilled),
              "a value outside the enumeration");

TEST(TopicTableDeathTest, DescribingAValueOutsideTheTableStopsTheProgram) {
  EXPECT_DEATH(Describe(static_cast<Topic>(kTopicCount)), "no topic [0-9]+ in the topic table");
}

TEST(TopicTable, EachReaderReportsItsOwnFilesMissing) {
  const MemoryFiles none;
  BlockHeap heap;
  auto shelf = std::make_unique<TopicShelf>();
  // Declared after the heap and the shelf it is given, so it is destroyed before them.
  LineBlocks blocks(heap, *shelf);
  for (const TopicDescriptor& d : TopicTable()) {
    const MissingFiles missing = d.read(none, 1, *shelf, heap);
    // A reader need not name all its files, but must name at least one, and none that its row does
    // not list.
    ASSERT_FALSE(missing.empty()) << d.menuName;
    for (std::string_view name : missing) {
      EXPECT_NE(std::find(d.files.begin(), d.files.end(), name), d.files.end()) << d.menuName << ": " << name;
    }
  }
  EXPECT_FALSE(shelf->cases.has_value());
}

// The judgement of a visit reads what the reader read: no open or read of
// its own, on the sample data set, for an incident in the middle of each
// index; the damage it finds stays on the shelf, and goes with a reading
// that finds none.
TEST(ReadTopic, JudgesWithTheReadersOwnReadsAndKeepsTheDamageOnTheShelf) {
  const DirectoryFiles sample(MISADOSE_SAMPLE_DATA);
  BlockHeap heap;
  auto shelf = std::make_unique<TopicShelf>();
  LineBlocks blocks(heap, *shelf);
  for (const TopicDescriptor& d : TopicTable()) {
    SCOPED_TRACE(std::string(d.menuName));
    // Three snapshots give two differences: the plain reader's cost, then ReadTopic's. If the
    // reader opens 2 files, ReadTopic must also open 2, not 4.
    const DataFiles::Counters before = sample.counters();
    d.read(sample, 6, *shelf, heap);
    const DataFiles::Counters read = sample.counters();
    EXPECT_TRUE(ReadTopic(d, sample, 6, *shelf, heap).empty());
    const DataFiles::Counters judged = sample.counters();
    EXPECT_EQ(judged.opens - read.opens, read.opens - before.opens);
    EXPECT_EQ(judged.reads - read.reads, read.reads - before.reads);
    EXPECT_TRUE(shelf->damage[static_cast<std::size_t>(d.MenuRow())].empty());
  }

  MemoryFiles damaged;
  for (std::string_view name : Describe(Topic::kManagement).files) {
    std::unique_ptr<DataFile> file = sample.Open(name);
    std::string bytes(static_cast<std::size_t>(file->Size()), '\0');
    // Cuts the buffer to the bytes ReadAt says it delivered, so a short read leaves no zero
    // padding in the copy.
    bytes.resize(file->ReadAt(0, bytes));
    damaged.Put(name, std::move(bytes));
  }
  damaged.Put("manage.cdx", "\r\nnoise!");
  const TopicDescriptor& management = Describe(Topic::kManagement);
  // A reference, not a copy: both readings below must show their result in this same vector, the
  // first by adding a note and the second by clearing it.
  const std::vector<DamageNote>& kept = shelf->damage[static_cast<std::size_t>(management.MenuRow())];
  ReadTopic(management, damaged, 6, *shelf, heap);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].file, "manage.cdx");
  EXPECT_EQ(kept[0].brief.substr(0, 9), "expected ");
  ReadTopic(management, sample, 6, *shelf, heap);
  EXPECT_TRUE(kept.empty());
}

}  // namespace
}  // namespace misadose
