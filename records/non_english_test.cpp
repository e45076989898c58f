/*
 * Reads generated reference files from memory and checks the text, the line counts and the number
 * of heap blocks against each other. The fixture's heap counts blocks allocated, freed and still
 * live, which lets the tests show that the reader allocates just what it keeps. Whatever a test
 * leaves in the list is released in TearDown, so the balance is checked after each test as well.
 */
#include "records/non_english.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "records/block_heap.h"
#include "records/data_files.h"
#include "records/layout.h"
#include "records/test_non_english_file.h"
#include "tests/support/text.h"

namespace misadose {
namespace {

using testing::AbstractLine;
using testing::Citation;
using testing::Fit;
using testing::kNonEnglishIntro;
using testing::NonEnglishFile;
using testing::SomeAbstracts;
namespace lay = layout::nonrefs;

class ReadNonEnglishTest : public ::testing::Test {
 protected:
  // Whatever a test read, FreeAbstracts gives back every block of it.
  void TearDown() override {
    FreeAbstracts(heap, list);
    EXPECT_EQ(heap.live(), 0u);
    EXPECT_EQ(CountSum(), 0u);
  }

  // Takes one abstract line count per reference, in file order. The list must hold no abstracts
  // yet, since reading replaces the pointers.
  void Read(const std::vector<std::uint16_t>& written) {
    files.Put(lay::kFile, NonEnglishFile(written));
    ASSERT_TRUE(ReadNonEnglish(files, heap, list).empty());
  }
  std::size_t CountSum() const {
    return static_cast<std::size_t>(std::accumulate(list.abstractLines.begin(), list.abstractLines.end(), 0));
  }
  std::string CitationOf(int ref, int k) const { return std::string(Text(list.citations[ref][k])); }
  // A missing block comes back as a marker text, so a comparison fails with a readable message
  // instead of following a null pointer.
  std::string AbstractOf(int ref, int k) const {
    const Line76* line = list.abstracts[ref][k];
    return line == nullptr ? "<no block>" : std::string(Text(*line));
  }

  MemoryFiles files;
  BlockHeap heap;
  NonEnglishList list;
};

TEST_F(ReadNonEnglishTest, ReadsEveryCitationAndAllocatesExactlyTheAbstractLinesItCounts) {
  Read(SomeAbstracts());
  const std::vector<std::uint16_t> written = SomeAbstracts();
  for (int i = 0; i < kNonEnglishReferences; ++i) {
    SCOPED_TRACE(i);
    const auto ref = static_cast<std::uint32_t>(i + 1);
    EXPECT_EQ(list.abstractLines[i], written[static_cast<std::size_t>(i)]);
    for (int k = 0; k < kCitationLines; ++k) {
      EXPECT_EQ(CitationOf(i, k), Citation(ref, static_cast<std::uint32_t>(k + 1)));
    }
    // Goes through the whole table, not just the counted lines: beyond the count the pointers must
    // still be null, as they were in the new list.
    for (int k = 0; k < kAbstractLinesMax; ++k) {
      EXPECT_EQ(list.abstracts[i][k] != nullptr, k < list.abstractLines[i]) << k;
      if (k < list.abstractLines[i]) {
        EXPECT_EQ(AbstractOf(i, k), AbstractLine(ref, static_cast<std::uint32_t>(k + 1)));
      }
    }
  }
  EXPECT_EQ(CountSum(), 9u + 7u + 2u + 1u);
  EXPECT_EQ(heap.live(), CountSum());
  // All 38 records come from a single opening of the file.
  EXPECT_EQ(files.Opens(lay::kFile), 1);
}

TEST_F(ReadNonEnglishTest, ReadingSetsTheIntroduction) {
  Read(SomeAbstracts());
  ASSERT_EQ(list.intro.size(), kNonEnglishIntro.size());
  for (std::size_t i = 0; i < list.intro.size(); ++i) EXPECT_EQ(Text(list.intro[i]), Fit(kNonEnglishIntro[i], 60)) << i;
}

TEST_F(ReadNonEnglishTest, AbstractsBeyondFiftyLinesAreCutAndTheNextRecordsStillReadRight) {
  std::vector<std::uint16_t> written(lay::kReferences, 1);
  // The second record starts at 316 + 78 * 60 = 4996. A reader that advanced by the 50 lines kept
  // would look at 4216, in the middle of the first abstract. The 51 is one line over the limit,
  // and 99 is the most a two-digit count can say.
  written[0] = 60;
  written[1] = 3;
  written[20] = 51;
  written[37] = 99;
  Read(written);
  EXPECT_EQ(list.abstractLines[0], 50);
  EXPECT_EQ(list.abstractLines[1], 3);
  EXPECT_EQ(list.abstractLines[20], 50);
  EXPECT_EQ(list.abstractLines[21], 1);
  EXPECT_EQ(list.abstractLines[37], 50);
  EXPECT_EQ(AbstractOf(0, 49), AbstractLine(1, 50));
  EXPECT_EQ(CitationOf(1, 0), Citation(2, 1));
  EXPECT_EQ(AbstractOf(1, 2), AbstractLine(2, 3));
  EXPECT_EQ(CitationOf(21, 3), Citation(22, 4));
  EXPECT_EQ(AbstractOf(21, 0), AbstractLine(22, 1));
  EXPECT_EQ(AbstractOf(37, 49), AbstractLine(38, 50));
  EXPECT_EQ(heap.live(), CountSum()) << "exactly the lines kept are allocated";
  // The total ever allocated equals the lines kept, so no block was taken for a cut line and then
  // given back.
  EXPECT_EQ(heap.allocated(), CountSum());
}

TEST_F(ReadNonEnglishTest, AFileOfNothingButDigitsAllocatesOnlyWhatItKeeps) {
  // Counts of 99 while the file lasts; past its end a count reads as 0.
  files.Put(lay::kFile, std::string(3 * lay::RecordLength(99), '9'));
  ASSERT_TRUE(ReadNonEnglish(files, heap, list).empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.abstractLines[i], 50) << i;
  for (int i = 3; i < kNonEnglishReferences; ++i) EXPECT_EQ(list.abstractLines[i], 0) << i;
  EXPECT_EQ(AbstractOf(2, 49), std::string(76, '9'));
  EXPECT_EQ(heap.live(), 150u);
}

TEST_F(ReadNonEnglishTest, AMissingFileIsNamedAndLeavesTheListAsItWas) {
  // First with a new list, then below with a filled one: in both cases the failed reading must
  // change nothing.
  EXPECT_EQ(ReadNonEnglish(files, heap, list), MissingFiles{lay::kFile});
  EXPECT_EQ(CountSum(), 0u);
  EXPECT_EQ(heap.allocated(), 0u);
  for (const auto& line : list.intro) EXPECT_EQ(Length(line), 0u) << "no introduction either";

  Read(SomeAbstracts());
  const std::size_t allocated = heap.allocated();
  files.Remove(lay::kFile);
  EXPECT_EQ(ReadNonEnglish(files, heap, list), MissingFiles{lay::kFile});
  EXPECT_EQ(heap.allocated(), allocated);
  EXPECT_EQ(CountSum(), 9u + 7u + 2u + 1u);
  EXPECT_EQ(AbstractOf(0, 8), AbstractLine(1, 9));
  EXPECT_EQ(Text(list.intro[0]), Fit(kNonEnglishIntro[0], 60));
}

TEST_F(ReadNonEnglishTest, FreeAbstractsFreesEachBlockOnceAndNeverReachesBeyondTheTable) {
  std::vector<std::uint16_t> written(lay::kReferences, 2);
  written[0] = 50;
  Read(written);
  // One abstract of 50 lines and 37 of 2 make 124 blocks.
  ASSERT_EQ(heap.live(), 50u + 37u * 2u);
  // A count beyond the table frees the table's lines and no further.
  list.abstractLines[0] = 99;
  FreeAbstracts(heap, list);
  EXPECT_EQ(heap.live(), 0u);
  EXPECT_EQ(heap.freed(), heap.allocated());
  EXPECT_EQ(CountSum(), 0u);
  // Freeing also leaves each pointer null, so the list keeps no reference to a released block.
  for (const auto& abstract : list.abstracts) {
    for (const Line76* line : abstract) EXPECT_EQ(line, nullptr);
  }
  FreeAbstracts(heap, list);
  EXPECT_EQ(heap.freed(), heap.allocated()) << "a second call frees nothing";
}

}  // namespace
}  // namespace misadose
