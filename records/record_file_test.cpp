/*
 * Exercises the reading of fixed-position fields from data files: index offsets, characters,
 * fields, numbers and the block buffer under them. A typical test puts bytes into an in-memory
 * store, opens a RecordFile on it, sets a position and compares what is read. The index tests call
 * ReadIndexOffset on the store instead, and ParseUnsigned is tested on plain text. The buffer
 * tests also watch the store's read counter, as a difference from the value it had after the file
 * was opened.
 */
#include "records/record_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "records/data_files.h"
#include "tests/support/scratch_dir.h"
#include "text/fields.h"

namespace misadose {
namespace {

using testing::Bytes;

// The characters of a field, with the control bytes the reader produces
// spelt out.
std::string Shown(std::span<const char> field) {
  std::string out;
  for (char c : field) {
    if (c == '\x1E') {
      out += "<RS>";
    } else if (c == '\x1A') {
      out += "<EOF>";
    } else {
      out += c;
    }
  }
  return out;
}

class RecordFileTest : public ::testing::Test {
 protected:
  // EXPECT_TRUE rather than ASSERT_TRUE, since the fatal gtest macros compile only in functions
  // that return void. The store is a member of the fixture, so it outlives the RecordFile handed
  // to the test body.
  RecordFile Open(std::string_view name, std::string_view bytes) {
    files.Put(name, std::string(bytes));
    RecordFile f(files, name);
    EXPECT_TRUE(f.IsOpen());
    return f;
  }
  // A reference to the live counters: a test must copy the value it starts from before it can take
  // a difference.
  const DataFiles::Counters& Counters() const { return files.counters(); }

  // gtest makes a new fixture for each test, so the store starts empty and a name such as "a.cdf"
  // can be used again with other bytes.
  MemoryFiles files;
};

// --- the index scheme ---

struct IndexCase {
  const layout::IndexFile* index;
  int incident;
  std::string entry;  // the offset field as stored
  std::uint32_t expected;
};

class IndexSchemeTest : public RecordFileTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(IndexSchemeTest, ReadsTheOffsetFieldOfTheIncidentsEntry) {
  const IndexCase& c = GetParam();
  const layout::IndexFile& index = *c.index;
  // Every entry holds a different offset, so that reading the wrong one shows.
  Bytes file;
  file.Put(0, "\x1E\n");
  for (std::uint16_t k = 1; k <= layout::kIncidents; ++k) {
    file.Number(index.EntryAt(k), index.offsetWidth, 10000u + k);
    // Nines fill the rest of the entry, so that a read wider than the offset field changes the
    // number where the entry has such a rest.
    file.Put(index.EntryAt(k) + index.offsetWidth, std::string(index.entryLength - index.offsetWidth, '9'));
  }
  // Overwrites what the loop stored, so it has to come after it. The text must be as wide as the
  // offset field, or digits of the loop's number stay behind it.
  file.Put(index.EntryAt(static_cast<std::uint32_t>(c.incident)), c.entry);
  files.Put(index.name, file.str());
  EXPECT_EQ(ReadIndexOffset(files, index, c.incident), c.expected);
}

// Leading blanks are passed over, a trailing blank ends the number ("1234 " gives 1234), and an
// entirely blank field gives the value 0, not an absent one.
INSTANTIATE_TEST_SUITE_P(
    AllThreeIndexes, IndexSchemeTest,
    ::testing::Values(IndexCase{&layout::tox::kIndex, 1, "   77", 77},
                      IndexCase{&layout::tox::kIndex, 3, "12345", 12345},
                      IndexCase{&layout::tox::kIndex, 19, "00042", 42},
                      IndexCase{&layout::therapy::kIndex, 1, " 4321", 4321},
                      IndexCase{&layout::therapy::kIndex, 7, "1234 ", 1234},  // left-aligned
                      IndexCase{&layout::therapy::kIndex, 19, "    5", 5},
                      IndexCase{&layout::manage::kIndex, 3, "123456", 123456},
                      IndexCase{&layout::manage::kIndex, 19, "     0", 0},
                      IndexCase{&layout::manage::kIndex, 1, "      ", 0}));

TEST_F(RecordFileTest, IndexEntriesLieWhereTheFilesPutThem) {
  // Incident 3's entry in "tox.cdx" is bytes 20 to 24; in "manage.cdx"
  // bytes 22 to 27. Digits around them belong to other entries.
  Bytes tox(40, '8');
  // The eights show a shifted read: five characters from byte 19 would give 80031 and from byte 21
  // would give 3158, not 315.
  tox.Put(20, "00315");
  files.Put("tox.cdx", tox.str());
  Bytes manage(40, '8');
  manage.Put(22, "004321");
  files.Put("manage.cdx", manage.str());

  EXPECT_EQ(ReadIndexOffset(files, layout::tox::kIndex, 3), 315u);
  EXPECT_EQ(ReadIndexOffset(files, layout::manage::kIndex, 3), 4321u);
}

// An absent file gives nullopt, which a caller can tell from the 0 of a blank entry. The count of
// 1 shows that the failed attempt is counted and not repeated.
TEST_F(RecordFileTest, AMissingIndexGivesNoOffset) {
  EXPECT_EQ(ReadIndexOffset(files, layout::therapy::kIndex, 1), std::nullopt);
  EXPECT_EQ(files.Opens("therapy.cdx"), 1);
}

// Two bytes are far too few to reach entry 19. The file did open, so the result is 0 and not the
// nullopt of a missing index.
TEST_F(RecordFileTest, AnEntryPastTheEndOfTheIndexReadsAsZero) {
  files.Put("tox.cdx", "  ");
  EXPECT_EQ(ReadIndexOffset(files, layout::tox::kIndex, 19), 0u);
}

// --- characters ---

TEST_F(RecordFileTest, ACarriageReturnReadsAsTheEndOfLineCharacter) {
  RecordFile f = Open("a.cdf", "AB\rCD");
  Chars<5> field{};
  f.SetFilePos(0);
  f.ReadField(field);
  EXPECT_EQ(Shown(field), "AB<RS>CD");
}

// Five bytes go into the four characters: A, B, the skipped line feed, C and D. The position after
// the field is therefore 6 (the E) and not 1 + 4 = 5, which matters to code that reads fields one
// after another without setting the position.
TEST_F(RecordFileTest, ALineFeedIsSkippedSoTheFieldEndsOneByteLater) {
  RecordFile f = Open("a.cdf", "xAB\nCDEF");
  Chars<4> field{};
  f.SetFilePos(1);
  f.ReadField(field);
  EXPECT_EQ(Shown(field), "ABCD");
  EXPECT_EQ(f.ReadFileChar(), 'E') << "the next field starts one byte further on";
  // A carriage return and line feed pair gives one end-of-line character.
  RecordFile g = Open("b.cdf", "A\r\nB\n\nC");
  Chars<4> pair{};
  g.SetFilePos(0);
  g.ReadField(pair);
  EXPECT_EQ(Shown(pair), "A<RS>BC");
}

TEST_F(RecordFileTest, EveryCharacterAtOrPastTheEndReadsAs1A) {
  RecordFile f = Open("a.cdf", "XYZ");
  Chars<4> field{};
  f.SetFilePos(1);
  f.ReadField(field);
  EXPECT_EQ(Shown(field), "YZ<EOF><EOF>");
  EXPECT_TRUE(f.AtEnd());

  f.SetFilePos(3);
  EXPECT_EQ(f.ReadFileChar(), '\x1A') << "exactly at the end";
  f.SetFilePos(100000);
  f.ReadField(field);
  EXPECT_EQ(Shown(field), "<EOF><EOF><EOF><EOF>") << "well past the end";
  f.SetFilePos(0);
  EXPECT_EQ(f.ReadFileChar(), 'X') << "positioning back reads the file again";

  // A file of no bytes still opens, as Open checks, and its first character is already the end
  // mark.
  RecordFile empty = Open("empty.cdf", "");
  empty.SetFilePos(0);
  EXPECT_EQ(empty.ReadFileChar(), '\x1A');
}

// --- numbers ---

struct NumberCase {
  // Its length is also the width passed to ReadNumber.
  std::string field;
  int expected;
};

class ReadNumberTest : public RecordFileTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ReadNumberTest, ReadsWidthCharactersAsADecimalNumber) {
  const NumberCase& c = GetParam();
  // The field sits between two digits that must not be read with it.
  RecordFile f = Open("n.cdf", "9" + c.field + "9");
  // For the field "007", starting a byte early would read "900" and taking a character too many
  // would give 79.
  f.SetFilePos(1);
  EXPECT_EQ(f.ReadNumber(static_cast<int>(c.field.size())), c.expected) << "field '" << c.field << "'";
}

// "1\r5" stops at 1 because the carriage return reads as 0x1E, which is no digit; the minus sign
// of " -3" stops the conversion before any digit, hence 0. The values 65536 and 99999 show that
// the result is not cut to 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadNumberTest,
    ::testing::Values(NumberCase{"  7", 7}, NumberCase{"007", 7}, NumberCase{"   ", 0}, NumberCase{"7", 7},
                      NumberCase{"   12", 12}, NumberCase{"65535", 65535},
                      // Malformed: conversion stops at the first character
                      // that is not a digit.
                      NumberCase{" 1x2", 1}, NumberCase{"x12", 0}, NumberCase{"12 ", 12}, NumberCase{" -3", 0},
                      NumberCase{"1\r5", 1}, NumberCase{"65536", 65536}, NumberCase{"99999", 99999}));

TEST_F(RecordFileTest, ANumberReadPastTheEndIsZero) {
  RecordFile f = Open("n.cdf", "1");
  f.SetFilePos(0);
  EXPECT_EQ(f.ReadNumber(3), 1) << "the digit, then 0x1A ends the number";
  f.SetFilePos(10);
  EXPECT_EQ(f.ReadNumber(3), 0);
  f.SetFilePos(0);
  EXPECT_EQ(f.ReadNumber(9), 1) << "at most five characters are read";
}

TEST(ParseUnsignedTest, ConvertsUpToTheEndOrANulAndSaturates) {
  struct Case {
    std::string_view text;
    std::uint32_t value;
  };
  constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();
  // The literal is split because "\034" would be a single octal escape, and its length is given
  // because a view made from the pointer alone would stop at the NUL. The number 4294967296 is one
  // above the largest 32-bit value and must give that largest value, not wrap to 0.
  for (const Case& c : {Case{"", 0}, Case{"    ", 0}, Case{"  0042", 42}, Case{std::string_view("12\0" "34", 5), 12},
                        Case{"70000", 70000}, Case{"4294967295", kMax32}, Case{"4294967296", kMax32},
                        Case{"99999999999999", kMax32}, Case{"429496729x", 429496729}}) {
    EXPECT_EQ(ParseUnsigned(c.text), c.value) << "'" << c.text << "'";
  }
}

// --- the block buffer ---

TEST_F(RecordFileTest, ReadsThroughOneBlockAtATime) {
  // Each byte shows its offset modulo 26, so a misplaced read shows.
  std::string bytes;
  for (int i = 0; i < 1500; ++i) bytes += static_cast<char>('a' + i % 26);
  RecordFile f = Open("big.cdf", bytes);
  // Taken after opening, so that any read made by opening the file stays out of the differences
  // below.
  const std::uint64_t before = Counters().reads;

  f.SetFilePos(0);
  EXPECT_EQ(f.ReadFileChar(), bytes[0]);
  EXPECT_EQ(Counters().reads - before, 1u);
  f.SetFilePos(500);
  EXPECT_EQ(f.ReadFileChar(), bytes[500]);
  f.SetFilePos(3);
  EXPECT_EQ(f.ReadFileChar(), bytes[3]);
  EXPECT_EQ(Counters().reads - before, 1u) << "positions inside the block cost no read";

  Chars<6> across{};
  // Three characters come from the end of the first block and three from the start of the second,
  // so one field needs both.
  f.SetFilePos(RecordFile::kBlockSize - 3);
  f.ReadField(across);
  EXPECT_EQ(std::string(across.data(), 6), bytes.substr(RecordFile::kBlockSize - 3, 6));
  EXPECT_EQ(Counters().reads - before, 2u) << "the field ran on into the next block";
  f.SetFilePos(RecordFile::kBlockSize + 400);
  EXPECT_EQ(f.ReadFileChar(), bytes[RecordFile::kBlockSize + 400]);
  EXPECT_EQ(Counters().reads - before, 2u);

  // Offset 100 lies before the block now held, which started at kBlockSize. The new block runs
  // from 100 to 100 + kBlockSize - 1, and the last check reads exactly that final byte.
  f.SetFilePos(100);
  EXPECT_EQ(f.ReadFileChar(), bytes[100]);
  EXPECT_EQ(Counters().reads - before, 3u) << "back outside the block: a fresh block from there";
  f.SetFilePos(100 + RecordFile::kBlockSize - 1);
  EXPECT_EQ(f.ReadFileChar(), bytes[100 + RecordFile::kBlockSize - 1]);
  EXPECT_EQ(Counters().reads - before, 3u) << "the fresh block starts at the position";
}

// The first read brings the three bytes and the second finds nothing more; the other 77 characters
// of the field must come without asking the store again.
TEST_F(RecordFileTest, ReadingOnPastTheEndCostsOneRead) {
  RecordFile f = Open("a.cdf", "abc");
  const std::uint64_t before = Counters().reads;
  Chars<80> field{};
  f.SetFilePos(0);
  f.ReadField(field);
  EXPECT_EQ(Shown(std::span<const char>(field.data(), 4)), "abc<EOF>");
  EXPECT_EQ(Counters().reads - before, 2u) << "the block, then the end";
}

TEST_F(RecordFileTest, AFileThatCannotBeOpenedReadsAsAnEmptyOne) {
  RecordFile f(files, "absent.cdf");
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.ReadFileChar(), '\x1A') << "reading a file that did not open is harmless";
  EXPECT_TRUE(f.AtEnd());
  EXPECT_EQ(f.ReadNumber(3), 0);
  // The same reader on a real directory, to show that it works through either kind of store.
  testing::ScratchDir dir;
  dir.Write("a.cdf", "abc");
  DirectoryFiles onDisk(dir.str());
  RecordFile g(onDisk, "a.cdf");
  ASSERT_TRUE(g.IsOpen());
  g.SetFilePos(1);
  EXPECT_EQ(g.ReadFileChar(), 'b');
}

}  // namespace
}  // namespace misadose
