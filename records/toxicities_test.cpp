/*
 * Puts toxicity files into memory, reads them through ReadToxicities and compares the resulting
 * lines. The fixture lends the list stale blocks, so a line counted but never written shows up in
 * the comparison. One parameterized suite covers which lines of an entry are kept, the other
 * blocks with more entries than the buffer holds.
 */
#include "records/toxicities.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "records/data_files.h"
#include "records/test_toxicity_files.h"
#include "tests/support/topic_harness.h"

namespace misadose {
namespace {

using testing::PutToxFiles;
using testing::StaleBlocks;
using testing::ToxBlock;
using testing::ToxEntry;
using testing::ToxFirstLine;
using testing::ToxOverflow;

// The list read into blocks the way LineBlocks lends them: stale until
// written.
class ToxicityReaderTest : public ::testing::Test {
 protected:
  // A count beyond the buffer: Read has to set it before Lines walks list.lines up to it.
  ToxicityReaderTest() { list.count = 999; }

  MissingFiles Read(int incident) { return ReadToxicities(files, incident, list); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < list.count; ++i) out.emplace_back(Text(*list.lines[i]));
    return out;
  }

  MemoryFiles files;
  ToxicityList list;
  // Declared after `list` because it is built from list.lines, and members are constructed in the
  // order of their declaration.
  StaleBlocks<TextLine, kToxLineCount> blocks{list.lines};
};

// --- the list ---

struct ListCase {
  const char* what;
  std::vector<ToxEntry> entries;
  std::vector<std::string> list;  // the expected lines
  // gtest finds this when it prints a parameter; without it a failing case would be shown as raw
  // bytes.
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ToxicityReaderListTest : public ToxicityReaderTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ToxicityReaderListTest, EachEntryTakesItsFirstLineItsNonEmptyLinesAndAnEmptyLine) {
  const ListCase& c = GetParam();
  PutToxFiles(files, 6, ToxBlock{c.entries, std::nullopt});
  EXPECT_TRUE(Read(6).empty());
  std::vector<std::string> expected = c.list;
  // The cases leave out the closing pair, which is the same for each of them; "no entries"
  // therefore expects exactly these two lines.
  expected.insert(expected.end(), {"", std::string(kToxicityEndLine)});
  EXPECT_EQ(Lines(), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ToxicityReaderListTest,
    ::testing::Values(
        ListCase{"three lines", {{ToxFirstLine("Finding A 3 (1)"), "Second line A", "  Third line A   "}},
                 {ToxFirstLine("Finding A 3 (1)"), "Second line A", "  Third line A", ""}},
        ListCase{"both text lines blank", {{ToxFirstLine("Finding B"), "", "     "}}, {ToxFirstLine("Finding B"), ""}},
        ListCase{"blank second line", {{ToxFirstLine("Finding C"), "   ", "Third line C"}},
                 {ToxFirstLine("Finding C"), "Third line C", ""}},
        ListCase{"blank third line", {{ToxFirstLine("Finding D"), "Second line D", ""}},
                 {ToxFirstLine("Finding D"), "Second line D", ""}},
        ListCase{"no entries", {}, {}},
        ListCase{"two entries",
                 {{ToxFirstLine("Finding E"), "", ""}, {ToxFirstLine("Finding F"), "Second line F", "Third line F"}},
                 {ToxFirstLine("Finding E"), "", ToxFirstLine("Finding F"), "Second line F", "Third line F", ""}}));

// --- data beyond the buffer ---

class ToxicityReaderLimitTest : public ToxicityReaderTest, public ::testing::WithParamInterface<ToxOverflow> {};

// The two closing lines leave 228 of the 230, which entries of 4, 3 or 2 lines fill exactly, as
// 57, 76 or 114 entries.
TEST_P(ToxicityReaderLimitTest, FillsTheBufferWithWholeEntriesAndEndsTheListWithinIt) {
  const ToxOverflow& c = GetParam();
  PutToxFiles(files, 19, c.Block());
  EXPECT_TRUE(Read(19).empty());

  ASSERT_EQ(list.count, kToxLineCount) << c.what;
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines[229], kToxicityEndLine);
  EXPECT_EQ(lines[228], "");
  // The last entry's own empty line; the one at 228 belongs to the closing pair.
  EXPECT_EQ(lines[227], "");
  for (std::size_t i = 0; i < 228; i += c.linesPerEntry) {
    // First lines are not trimmed and so keep their full width; a step that landed on another line
    // of an entry would show by its size.
    EXPECT_EQ(lines[i].size(), 80u) << c.what << ": an entry's first line at line " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Overflow, ToxicityReaderLimitTest, ::testing::ValuesIn(testing::ToxOverflows()));

}  // namespace
}  // namespace misadose
