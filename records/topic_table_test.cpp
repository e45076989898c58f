#include "records/topic_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>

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
    EXPECT_EQ(&Describe(d.id), &d);
    EXPECT_EQ(TopicName(d.id), d.menuName);
    EXPECT_FALSE(d.menuName.empty());
    EXPECT_FALSE(d.files.empty());
    // A topic shared by every incident is read once a run.
    EXPECT_EQ(d.Shared(), d.reload == TopicReload::kOncePerRun) << d.menuName;
    ++row;
  }
  EXPECT_EQ(row, kTopicCount);
  const std::vector<TopicDescriptor> shared = SharedTopics();
  ASSERT_FALSE(shared.empty());
  for (const TopicDescriptor& d : shared) EXPECT_EQ(d.MenuRow(), Describe(d.id).MenuRow()) << "a copy keeps its row";
}

// The compile-time check every table keyed by topic asserts.
struct Row {
  Topic id;
  int value;
};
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
  LineBlocks blocks(heap, *shelf);
  for (const TopicDescriptor& d : TopicTable()) {
    const MissingFiles missing = d.read(none, 1, *shelf, heap);
    ASSERT_FALSE(missing.empty()) << d.menuName;
    for (std::string_view name : missing) {
      EXPECT_NE(std::find(d.files.begin(), d.files.end(), name), d.files.end()) << d.menuName << ": " << name;
    }
  }
  EXPECT_FALSE(shelf->cases.has_value());
}

}  // namespace
}  // namespace misadose
