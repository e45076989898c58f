/*
 * Runs the reader on therapy files built in memory and compares the names, ranges and lines it
 * leaves in the table. The fixture fills the table with stale values first, so that both a value
 * the reader fails to write and one it should have left alone show up. One test spells out a small
 * incident in full; the other runs over a list of blocks too large for the table and checks the
 * rules that every range must keep.
 */
#include "records/interventions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "records/data_files.h"
#include "records/test_therapy_files.h"
#include "tests/support/topic_harness.h"

namespace misadose {
namespace {

using testing::MakeTherapy;
using testing::PutTherapyFiles;
using testing::StaleBlocks;
using testing::TherapyBlock;
using testing::TherapyOverflow;
using testing::TherapyText;

// The table as the program keeps it between visits: stale until written.
class InterventionReaderTest : public ::testing::Test {
 protected:
  InterventionReaderTest() {
    for (IndicationName& n : table.indications) Assign(n, "Stale name");
    // A range that ends before it starts, and below a count of 99: values that cannot pass for a
    // result.
    table.ranges.fill(TherapyRange{7, 3});
    table.count = 99;
  }
  MissingFiles Read(int incident) { return ReadInterventions(files, incident, table); }
  std::string Name(int k) const { return std::string(Text(table.indications[k])); }
  std::string Line(int i) const { return std::string(Text(*table.lines[i])); }

  MemoryFiles files;
  InterventionTable table;
  // Must stay declared after table, since it is constructed from table.lines.
  StaleBlocks<TextLine, kTherapyLineCount> blocks{table.lines};
};

TEST_F(InterventionReaderTest, ReadsEachIndicationsNameAndItsRangeOfLines) {
  PutTherapyFiles(files, 5, TherapyBlock{{{"First indication", 2, std::nullopt},
                                          {"  Second, indented   ", 1, std::nullopt},
                                          {"Third", 3, std::nullopt}},
                                         std::nullopt});
  EXPECT_TRUE(Read(5).empty());

  ASSERT_EQ(table.count, 3);
  EXPECT_EQ(Name(0), "First indication");
  // Blanks before a name are kept; only those after it are trimmed.
  EXPECT_EQ(Name(1), "  Second, indented");
  EXPECT_EQ(Name(2), "Third");
  EXPECT_EQ(Name(3), "Stale name") << "only the indications read are written";
  // Two therapies take 8 lines, one takes 4 and three take 12, each range starting right after the
  // one before.
  const std::pair<int, int> expected[] = {{0, 7}, {8, 11}, {12, 23}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(std::make_pair(table.ranges[k].first, table.ranges[k].last), expected[k]) << "indication " << k;
  }
  // Each therapy's three lines, then an empty line.
  std::vector<std::string> lines;
  for (int i = 0; i < 24; ++i) lines.push_back(Line(i));
  std::vector<std::string> want;
  // Pairs of indication number and number of therapies, as in the block above; both numbers count
  // from 1, while the table counts from 0.
  for (auto [k, n] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 3}}) {
    for (int th = 1; th <= n; ++th) {
      const TherapyText therapyLines = MakeTherapy(static_cast<std::size_t>(k), static_cast<std::size_t>(th));
      want.insert(want.end(), therapyLines.begin(), therapyLines.end());
      want.push_back("");
    }
  }
  EXPECT_EQ(lines, want);
  EXPECT_EQ(Line(24), std::string(80, '?')) << "nothing past the last range";
}

// --- data beyond the tables ---

class InterventionReaderLimitTest : public InterventionReaderTest, public ::testing::WithParamInterface<TherapyOverflow> {};

TEST_P(InterventionReaderLimitTest, ReadsWhatFitsAndKeepsEveryRangeValid) {
  const TherapyOverflow& c = GetParam();
  PutTherapyFiles(files, 12, c.block);
  EXPECT_TRUE(Read(12).empty());

  ASSERT_EQ(table.count, static_cast<int>(c.ranges.size())) << c.what;
  int next = 0;
  for (int k = 0; k < table.count; ++k) {
    const TherapyRange r = table.ranges[k];
    EXPECT_EQ(std::make_pair(r.first, r.last), c.ranges[static_cast<std::size_t>(k)]) << c.what << ", indication " << k;
    EXPECT_EQ(r.first, next);
    EXPECT_LE(r.first, r.last);
    EXPECT_LT(r.last, kTherapyLineCount);
    // Where the buffer runs out, the cut falls between therapies: a range holds whole groups of
    // three lines and an empty one.
    EXPECT_EQ((r.last - r.first + 1) % 4, 0);
    EXPECT_EQ(Line(r.last), "") << "a range ends with an empty line";
    EXPECT_EQ(Name(k), "Indication " + std::to_string(k + 1));
    next = r.last + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Overflow, InterventionReaderLimitTest, ::testing::ValuesIn(testing::TherapyOverflows()));

}  // namespace
}  // namespace misadose
