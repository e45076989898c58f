// The files `build` writes, read back with the program's own readers
// (RecordFile, ReadIndexOffset) at the offsets of records/layout.h.
#include "tools/file_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "records/data_files.h"
#include "tests/support/scratch_dir.h"
#include "text/codepage437.h"
#include "text/fields.h"
#include "tools/source_reader.h"
#include "tools/test_source.h"
#include "records/record_file.h"

namespace misadose::data {
namespace {

using misadose::testing::ScratchDir;

// Fills in a few incidents with values the tests look for. The index into `bodies` is one less
// than the incident's number, as bodies[2] and its incident.3 tables show.
std::string ReadSourceBodies() {
  testing::Bodies bodies;
  bodies[0] =
      "cases = 12\n"
      "age = [\"4.5 (demo)\", \"range 1-9\"]\n"
      "comments = [\"Line one\", \"Line two\"]\n";
  // The first entry has a timeline and one further line. The second has no timeline and an empty
  // second line, so that "third B" must land on the third.
  bodies[2] =
      "[[incident.3.toxicity]]\n"
      "line = \"  3 (1)  Effect A\"\n"
      "timeline = { onset = 2, stop = 24 }\n"
      "text = [\"second A\"]\n"
      "[[incident.3.toxicity]]\n"
      "line = \"  1 (0)  Effect B\"\n"
      "text = [\"\", \"third B\"]\n";
  // Two therapies under the first indication give it a record that is not its first, and push the
  // second indication one record further on.
  bodies[4] =
      "[[incident.5.indication]]\n"
      "name = \"Indication one\"\n"
      "[[incident.5.indication.therapy]]\n"
      "lines = [\"Therapy 1 line 1\", \"Therapy 1 line 2\", \"Therapy 1 line 3\"]\n"
      "[[incident.5.indication.therapy]]\n"
      "lines = [\"Therapy 2 line 1\"]\n"
      "[[incident.5.indication]]\n"
      "name = \"Indication two\"\n"
      "[[incident.5.indication.therapy]]\n"
      "lines = [\"Therapy 3 line 1\"]\n";
  // Incident 19 is the last, so its block also shows where the file ends.
  bodies[18] =
      "[[incident.19.management]]\n"
      "measure = \"Measure one\"\n"
      "when = \"When one\"\n"
      "text = [\"One a\", \"One b\", \"One c\"]\n";
  std::string after = "[references]\nlines = [\n";
  // Fills the reference list to its last line, so that the end of the file can be checked with a
  // real text.
  for (int i = 1; i <= 193; ++i) after += "\"Reference line " + std::to_string(i) + "\",\n";
  after +=
      "]\n"
      "[[nonenglish]]\n"
      "citation = [\"Cite 1\", \"Cite 2\", \"Cite 3\", \"Cite 4\"]\n"
      "abstract = [\"Abstract 1\", \"Abstract 2\", \"Abstract 3\"]\n"
      "[[nonenglish]]\n"
      "citation = [\"Second ref\"]\n";
  return testing::Source(bodies, after);
}

// Builds the files from the source above and writes them to a scratch folder for each test. Field
// and the helpers on top of it read through the program's RecordFile; Raw gives the plain bytes.
class BuiltFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    SourceResult source = ReadSource(ReadSourceBodies(), "test.toml");
    // Stops the setup when the source is refused, since there would be no data set to build from.
    ASSERT_TRUE(source.dataSet.has_value()) << source.errors[0];
    for (const FileImage& f : BuildFiles(*source.dataSet)) dir.Write(f.name, f.bytes);
  }

  // The field at `offset` as the program reads it.
  template <std::size_t N>
  std::string Field(std::string_view file, std::uint32_t offset) {
    // Opens the file anew for each field, so no read depends on the position an earlier one left
    // behind.
    RecordFile f(files, file);
    EXPECT_TRUE(f.IsOpen()) << file;
    f.SetFilePos(offset);
    Chars<N> field{};
    f.ReadField(field);
    return std::string(field.data(), N);
  }
  template <std::size_t N>
  std::string Trimmed(std::string_view file, std::uint32_t offset) {
    std::string s = Field<N>(file, offset);
    TrimRight(s);
    return std::string(Text(s));
  }
  int Number(std::string_view file, std::uint32_t offset, std::uint32_t width) {
    RecordFile f(files, file);
    EXPECT_TRUE(f.IsOpen()) << file;
    f.SetFilePos(offset);
    return f.ReadNumber(static_cast<int>(width));
  }
  std::uint32_t Offset(const layout::IndexFile& index, int incident) {
    const std::optional<std::uint32_t> offset = ReadIndexOffset(files, index, incident);
    EXPECT_TRUE(offset.has_value());
    // The expectation above does not end the test, so a missing offset is replaced by 0 instead of
    // being dereferenced.
    return offset.value_or(0);
  }
  std::string Raw(std::string_view file) {
    // Binary mode and no RecordFile in between, so that line ends and the file's size can be
    // checked as they are.
    std::ifstream in(dir.path() / std::string(file), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  ScratchDir dir;
  // Made from the path of `dir`, which therefore has to be declared first.
  DirectoryFiles files{dir.str()};
};

TEST_F(BuiltFiles, CaseRecordsSitAtTheirIncidents) {
  using namespace layout::cases;
  std::string cases = Field<5>(kFile, RecordAt(1) + kNumberOfCases.offset);
  // The writer puts this text at the start of its field, so the three leading blanks were already
  // in the data set that ReadSource returned.
  EXPECT_EQ(cases, "   12");
  TrimBoth(cases);
  EXPECT_EQ(Text(cases), "12");
  EXPECT_EQ(Trimmed<25>(kFile, RecordAt(1) + PairField(kAge, 1).offset), "4.5 (demo)");
  EXPECT_EQ(Trimmed<25>(kFile, RecordAt(1) + PairField(kAge, 2).offset), "range 1-9");
  EXPECT_EQ(Trimmed<76>(kFile, RecordAt(1) + kCommentsAt + kCommentWidth), "Line two");
  EXPECT_EQ(Trimmed<76>(kFile, RecordAt(1) + kCommentsAt + 2 * kCommentWidth), "");  // ends the comments
  EXPECT_EQ(Field<3>(kFile, RecordAt(19) + kNumberOfDeaths.offset), "   ");
  // Record 20 would start right after the last one, so its offset is the size of a file of 19
  // records.
  EXPECT_EQ(Raw(kFile).size(), RecordAt(20));
}

TEST_F(BuiltFiles, ToxicityBlocksAreFoundThroughTheirIndex) {
  using namespace layout::tox;
  std::uint32_t p = Offset(kIndex, 3);
  EXPECT_EQ(Number(kIndex.dataName, p + kCount.offset, kCount.width), 2);
  // Compares the whole line, blanks included, because the timeline is drawn into it at fixed
  // columns. The bytes are converted first, since a box character is one byte in the file and
  // several in UTF-8.
  EXPECT_EQ(cp437::ToUtf8(Field<80>(kIndex.dataName, p + kEntriesAt)),
            "  3 (1)  Effect A                 ├─────────────┤                               ");
  EXPECT_EQ(Trimmed<80>(kIndex.dataName, p + kEntriesAt + kLineWidth), "second A");
  EXPECT_EQ(Trimmed<80>(kIndex.dataName, p + kEntriesAt + kEntryLength + kLineWidth), "");
  EXPECT_EQ(Trimmed<80>(kIndex.dataName, p + kEntriesAt + kEntryLength + 2 * kLineWidth), "third B");
  // The next block follows directly; a block without entries holds a count of 0.
  EXPECT_EQ(Offset(kIndex, 4), p + kEntriesAt + 2 * kEntryLength);
  EXPECT_EQ(Number(kIndex.dataName, Offset(kIndex, 4) + kCount.offset, kCount.width), 0);
  EXPECT_EQ(Offset(kIndex, 1), 0u);
}

TEST_F(BuiltFiles, TherapyRecordsGroupByIndication) {
  using namespace layout::therapy;
  std::uint32_t p = Offset(kIndex, 5);
  EXPECT_EQ(Number(kIndex.dataName, p + kIndicationCount.offset, kIndicationCount.width), 2);
  std::uint32_t first = p + kRecordsAt;
  EXPECT_EQ(Number(kIndex.dataName, first + kTherapyCount.offset, kTherapyCount.width), 2);
  EXPECT_EQ(Trimmed<60>(kIndex.dataName, first + kIndicationName.offset), "Indication one");
  EXPECT_EQ(Trimmed<80>(kIndex.dataName, first + kHeaderLength + 2 * kLineWidth), "Therapy 1 line 3");
  EXPECT_EQ(Trimmed<80>(kIndex.dataName, first + kRecordLength + kHeaderLength), "Therapy 2 line 1");
  // The first indication has two therapies and so two records; the second begins after both.
  std::uint32_t second = first + 2 * kRecordLength;
  EXPECT_EQ(Number(kIndex.dataName, second + kTherapyCount.offset, kTherapyCount.width), 1);
  EXPECT_EQ(Trimmed<60>(kIndex.dataName, second + kIndicationName.offset), "Indication two");
  EXPECT_EQ(Trimmed<80>(kIndex.dataName, second + kHeaderLength), "Therapy 3 line 1");
  EXPECT_EQ(Offset(kIndex, 6), second + kRecordLength);
}

TEST_F(BuiltFiles, ManagementBlocksHoldTheMenuThenTheSections) {
  using namespace layout::manage;
  std::uint32_t b = Offset(kIndex, 19);
  // The menu and two measures: the one given above and the one the test source adds.
  EXPECT_EQ(Number(kIndex.dataName, b + kSectionCount.offset, kSectionCount.width), 3);
  EXPECT_EQ(Number(kIndex.dataName, b + CountAt(1), kCountWidth), 4);
  EXPECT_EQ(Number(kIndex.dataName, b + CountAt(2), kCountWidth), 3);  // the measure the source gave first
  EXPECT_EQ(Number(kIndex.dataName, b + CountAt(3), kCountWidth), 0);  // the test source's own measure
  // Counts lines from 1 through the menu and the texts together. LinesAt(3) is where they begin in
  // a block of three sections.
  auto line = [&](std::uint32_t j) { return Trimmed<76>(kIndex.dataName, b + LinesAt(3) + kLineStride * (j - 1)); };
  EXPECT_EQ(line(1), "Measure one");
  EXPECT_EQ(line(2), "When one");
  EXPECT_EQ(line(3), "Measure");
  EXPECT_EQ(line(4), "");
  EXPECT_EQ(line(5), "One a");
  EXPECT_EQ(line(7), "One c");
  // Four menu lines, three lines of text and none for the second measure make 7, and nothing
  // follows the last block.
  EXPECT_EQ(Raw(kIndex.dataName).size(), b + LinesAt(3) + kLineStride * 7);
  // The first block: one measure, so two sections.
  EXPECT_EQ(Number(kIndex.dataName, Offset(kIndex, 1) + kSectionCount.offset, kSectionCount.width), 2);
}

TEST_F(BuiltFiles, ReferenceListsReadAsTheTopicsReadThem) {
  EXPECT_EQ(Trimmed<76>(layout::sortref::kFile, layout::sortref::LineAt(193)), "Reference line 193");
  EXPECT_EQ(Raw(layout::sortref::kFile).size(), layout::sortref::LineAt(194));
  using namespace layout::nonrefs;
  EXPECT_EQ(Number(kFile, kAbstractCount.offset, kAbstractCount.width), 3);
  EXPECT_EQ(Trimmed<76>(kFile, kCitationsAt + 3 * kLineStride), "Cite 4");
  EXPECT_EQ(Trimmed<76>(kFile, kAbstractAt + 2 * kLineStride), "Abstract 3");
  // The second record starts after the first one's three abstract lines; a record's length varies
  // with that count.
  std::uint32_t second = RecordLength(3);
  EXPECT_EQ(Number(kFile, second + kAbstractCount.offset, kAbstractCount.width), 0);
  EXPECT_EQ(Trimmed<76>(kFile, second + kCitationsAt), "Second ref");
  // References the source leaves out are there, empty, up to the 38th.
  std::uint32_t last = second + RecordLength(0) * 36;
  EXPECT_EQ(Number(kFile, last + kAbstractCount.offset, kAbstractCount.width), 0);
  // Read untrimmed, to show that the field holds blanks and not NUL bytes.
  EXPECT_EQ(Field<76>(kFile, last + kCitationsAt), std::string(76, ' '));
  EXPECT_EQ(Raw(kFile).size(), last + RecordLength(0));
}

TEST_F(BuiltFiles, BytesTheProgramSkipsEndTheLines) {
  std::string index = Raw(layout::tox::kIndex.name);
  // The first entry is preceded by a line end of its own, at the very start of the file.
  EXPECT_EQ(index.substr(0, 2), "\r\n");
  EXPECT_EQ(index.substr(layout::tox::kIndex.EntryAt(2) - 2, 2), "\r\n");
  std::string manageIndex = Raw(layout::manage::kIndex.name);
  EXPECT_EQ(manageIndex.size(), layout::manage::kIndex.EntryAt(20));
  std::string refs = Raw(layout::sortref::kFile);
  EXPECT_EQ(refs.substr(layout::sortref::kLineWidth, 2), "\r\n");
  std::string cases = Raw(layout::cases::kFile);
  EXPECT_EQ(cases.substr(layout::cases::RecordAt(2) - 2, 2), "\r\n");
}

TEST(BuildFiles, RefusesTextTooLongForItsField) {
  // Made by hand, because the builder's own check is what is tested here and ReadSource is left
  // out. Six characters do not fit the five of the field.
  DataSet d;
  d.incidents[0].cases.numberOfCases = "123456";
  EXPECT_THROW(BuildFiles(d), std::logic_error);
}

}  // namespace
}  // namespace misadose::data
