/*
 * Runs ReadManagement on small index and data files built in memory and compares the table with
 * the lines the builders wrote. The fixture lends the text blocks and holds the files and the
 * table, so a test can read several times into the same table and see what an earlier reading left
 * behind. The cases cover the index offset, counts beyond the table's limits, repeated readings
 * and missing files.
 */
#include "records/management.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/block_heap.h"
#include "records/data_files.h"
#include "records/layout.h"
#include "records/test_management_file.h"
#include "tests/support/scratch_dir.h"

namespace misadose {
namespace {

using testing::Bytes;
using testing::EveryIncident;
using testing::ManagementFiles;
using testing::PutBlock;
using testing::PutEntry;
using testing::SectionLine;
namespace lay = layout::manage;

class ReadManagementTest : public ::testing::Test {
 protected:
  // The text blocks come from a heap, as the program lends them, filled
  // with a stale pattern so that a line the reader never wrote shows.
  ReadManagementTest() {
    // Section 0 gets blocks too, although the reader puts that section in the menu; their
    // untouched pattern is what proves it.
    for (auto& section : table.texts) {
      for (Line76*& line : section) {
        line = heap.Allocate<Line76>();
        line->fill('?');
      }
    }
  }
  // The blocks go back through the pointers in the table, so this also relies on the reader
  // leaving the pointers themselves as they were.
  ~ReadManagementTest() override {
    for (auto& section : table.texts) {
      for (Line76*& line : section) heap.Free(line);
    }
    EXPECT_EQ(heap.live(), 0u) << "the reader allocates nothing";
  }

  void Put(const ManagementFiles& f) {
    files.Put(lay::kIndex.name, f.cdx.str());
    files.Put(lay::kIndex.dataName, f.cdf.str());
  }
  std::vector<int> Counts() const { return std::vector<int>(table.counts.begin(), table.counts.end()); }
  std::string TextOf(int section, int line) const { return std::string(Text(*table.texts[section][line])); }

  MemoryFiles files;
  BlockHeap heap;
  ManagementTable table;
};

TEST_F(ReadManagementTest, TheIndexOffsetReadsTheSameWithLeadingBlanksOrZeros) {
  struct Case {
    int incident;
    std::string field;
  };
  // Entries are 10 bytes apart, so the last incident's is at 2 + 10 * 18 = 182. The fields written
  // below depend on these values.
  static_assert(lay::kIndex.EntryAt(1) == 2 && lay::kIndex.EntryAt(19) == 182 && lay::kIndex.offsetWidth == 6);
  static_assert(lay::kSectionCount.offset == 2 && lay::CountAt(1) == 4);
  // The first and last incidents are the two ends of the index. ParseUnsigned skips the blanks,
  // and leading zeros add nothing, so both spellings give 1000.
  for (const Case& c : {Case{1, "  1000"}, Case{1, "001000"}, Case{19, "  1000"}, Case{19, "001000"}}) {
    SCOPED_TRACE(std::to_string(c.incident) + " '" + c.field + "'");
    ManagementFiles f;
    f.cdx.Put(0, "##");
    // Every other incident points at a decoy block.
    for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
      PutEntry(f.cdx, k, static_cast<int>(k) == c.incident ? c.field : "    10");
    }
    // The decoy has the same shape as the real block and ends well before byte 1000, so a wrong
    // index entry gives readable text with the wrong prefix rather than an accidental failure.
    PutBlock(f.cdf, 10, {2, 1}, "decoy ");
    PutBlock(f.cdf, 1000, {2, 1}, "found ");
    Put(f);

    EXPECT_TRUE(ReadManagement(files, c.incident, table).empty());
    EXPECT_EQ(table.MenuLines(), 2);
    EXPECT_EQ(table.counts[1], 1);
    EXPECT_EQ(Text(table.menu[0]), "found Sample measure 1");
    EXPECT_EQ(Text(table.menu[1]), "found When test case 1") << "menu lines lose their trailing blanks";
    EXPECT_EQ(TextOf(1, 0), SectionLine("found ", 2, 1));
  }
}

TEST_F(ReadManagementTest, ABlockBeyondTheTablesIsCutAndWhatIsKeptIsWhatTheFileHoldsThere) {
  struct Line {
    int section, line;
    std::string text;
  };
  struct Case {
    std::string name;
    std::vector<std::uint16_t> stored;  // the line counts the file gives
    std::vector<int> kept;
    std::vector<Line> lines;  // of the texts, incident 5's block
  };
  // Builds a list of n equal counts, then overrides single ones: sections(12, 1, {{0, 19}}) is a
  // 19 followed by eleven ones.
  const auto sections = [](std::size_t n, std::uint16_t each, std::vector<std::pair<std::size_t, std::uint16_t>> set) {
    std::vector<std::uint16_t> c(n, each);
    for (auto [i, v] : set) c[i] = v;
    return c;
  };
  const std::vector<Case> cases = {
      {"12 sections: the last two are skipped",
       sections(12, 5, {{0, 18}, {9, 3}}),
       {18, 5, 5, 5, 5, 5, 5, 5, 5, 3},
       {{8, 4, SectionLine("5:", 9, 5)}, {9, 0, SectionLine("5:", 10, 1)}, {9, 2, SectionLine("5:", 10, 3)}}},
      {"99 sections",
       sections(99, 5, {{0, 18}, {9, 3}}),
       {18, 5, 5, 5, 5, 5, 5, 5, 5, 3},
       {{8, 4, SectionLine("5:", 9, 5)}, {9, 2, SectionLine("5:", 10, 3)}}},
      {"a section of 250 lines is cut to 200",
       {4, 250, 2},
       {4, 200, 2, 0, 0, 0, 0, 0, 0, 0},
       {{1, 199, SectionLine("5:", 2, 200)}, {2, 0, SectionLine("5:", 3, 1)}, {2, 1, SectionLine("5:", 3, 2)}}},
      {"a menu of 19 lines is cut to 18",
       sections(12, 1, {{0, 19}}),
       {18, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       {{1, 0, SectionLine("5:", 2, 1)}, {9, 0, SectionLine("5:", 10, 1)}}},
      {"a menu of 22 lines is cut to 18",
       sections(12, 1, {{0, 22}}),
       {18, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       {{9, 0, SectionLine("5:", 10, 1)}}},
      {"an empty menu", {0, 3}, {0, 3, 0, 0, 0, 0, 0, 0, 0, 0}, {{1, 2, SectionLine("5:", 2, 3)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each incident has a block with these counts, so only the "5:" prefix in the expected lines
    // tells incident 5's block from the others.
    Put(EveryIncident(c.stored));
    EXPECT_TRUE(ReadManagement(files, 5, table).empty());
    EXPECT_EQ(Counts(), c.kept);
    for (const Line& l : c.lines) EXPECT_EQ(TextOf(l.section, l.line), l.text) << l.section << "." << l.line;
    // Menu lines come in pairs, so index 17 is the second line of the ninth pair, whether the file
    // held 18 lines or more.
    if (c.kept[0] == 18) {
      EXPECT_EQ(Text(table.menu[17]), "5:When test case 9");
    }
    EXPECT_EQ(TextOf(0, 0), std::string(76, '?')) << "section 0 of the texts is never written";
  }
}

TEST_F(ReadManagementTest, AFileOfNothingButDigitsStaysWithinTheTable) {
  // Every count reads at its field's maximum: 99 sections of 999 lines,
  // and the file holds the first nine sections and more.
  ManagementFiles f{Bytes(), Bytes(lay::LinesAt(99) + lay::kLineStride * 999 * 10, '9')};
  f.cdx.Put(0, "##");
  // Offset 0 puts the block at the start of the file, where the digits also serve as its counts.
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) PutEntry(f.cdx, k, "000000");
  Put(f);
  EXPECT_TRUE(ReadManagement(files, 1, table).empty());
  EXPECT_EQ(Counts(), (std::vector<int>{18, 200, 200, 200, 200, 200, 200, 200, 200, 200}));
  EXPECT_EQ(Text(table.menu[17]), std::string(76, '9'));
  EXPECT_EQ(TextOf(9, 199), std::string(76, '9'));
}

TEST_F(ReadManagementTest, EachReadingEmptiesTheTableFirst) {
  Put(EveryIncident({6, 4, 4, 4}));
  ASSERT_TRUE(ReadManagement(files, 1, table).empty());
  // Sections 2 and 3 must hold counts now, or the zeros expected after the next reading would
  // prove nothing.
  ASSERT_EQ(Counts(), (std::vector<int>{6, 4, 4, 4, 0, 0, 0, 0, 0, 0}));

  // Three pairs, one text section: the sections the file lacks count 0.
  Put(EveryIncident({6, 2}));
  EXPECT_TRUE(ReadManagement(files, 1, table).empty());
  EXPECT_EQ(Counts(), (std::vector<int>{6, 2, 0, 0, 0, 0, 0, 0, 0, 0}));

  // A shorter menu: nothing left of the old one.
  ManagementFiles f;
  f.cdx.Put(0, "##");
  PutEntry(f.cdx, 3, 50);
  PutBlock(f.cdf, 50, {2, 1}, "new:");
  Put(f);
  EXPECT_TRUE(ReadManagement(files, 3, table).empty());
  EXPECT_EQ(Counts(), (std::vector<int>{2, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Text(table.menu[0]), "new:Sample measure 1");
  for (int j = 2; j < table.menu.size(); ++j) EXPECT_EQ(Length(table.menu[j]), 0u) << j;
}

TEST_F(ReadManagementTest, MissingFilesAreNamedInTheOrderTriedAndLeaveAnEmptyTable) {
  struct Case {
    bool indexThere, dataThere;
    MissingFiles missing;
  };
  for (const Case& c : {Case{false, true, {lay::kIndex.name}}, Case{true, false, {lay::kIndex.dataName}},
                        Case{false, false, {lay::kIndex.name, lay::kIndex.dataName}}}) {
    SCOPED_TRACE(c.missing.size() == 2 ? "both missing" : c.missing[0]);
    Put(EveryIncident({6, 2, 2, 2}));
    ASSERT_TRUE(ReadManagement(files, 7, table).empty());  // an earlier incident's block in the table
    ASSERT_EQ(table.MenuLines(), 6);

    if (!c.indexThere) files.Remove(lay::kIndex.name);
    if (!c.dataThere) files.Remove(lay::kIndex.dataName);
    // The reading of incident 7 has already opened both files, so the checks compare with these
    // starting numbers. One more attempt on each shows that a missing index does not keep the data
    // file from being tried, which is how both names can be reported at once.
    const int indexOpens = files.Opens(lay::kIndex.name), dataOpens = files.Opens(lay::kIndex.dataName);
    EXPECT_EQ(ReadManagement(files, 8, table), c.missing);
    EXPECT_EQ(files.Opens(lay::kIndex.name), indexOpens + 1);
    EXPECT_EQ(files.Opens(lay::kIndex.dataName), dataOpens + 1) << "the data file is tried after the index";
    EXPECT_EQ(Counts(), std::vector<int>(10, 0));
    for (int j = 0; j < table.menu.size(); ++j) EXPECT_EQ(Length(table.menu[j]), 0u) << j;
  }
}

}  // namespace
}  // namespace misadose
