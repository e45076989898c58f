// build, dump, build again: the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "records/data_files.h"
#include "tests/support/scratch_dir.h"
#include "tools/file_writer.h"
#include "tools/folder_reader.h"
#include "tools/source_reader.h"
#include "tools/source_writer.h"
#include "tools/test_source.h"

namespace misadose::data {
namespace {

using misadose::testing::ScratchDir;

// Binary mode keeps the bytes of the source as they stand, with no line-end translation on
// platforms that do one.
std::string SampleSource() {
  std::ifstream in(MISADOSE_SAMPLE_SOURCE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the source and turns its data set into file images. A source with errors adds a test
// failure with the first of them and gives an empty list, so the size checks in the callers stop
// the comparison.
std::vector<FileImage> Build(const std::string& source, const std::string& name) {
  SourceResult r = ReadSource(source, name);
  if (!r.dataSet) {
    ADD_FAILURE() << name << ": " << r.errors[0];
    return {};
  }
  return BuildFiles(*r.dataSet);
}

// The source `dump` writes for these files.
std::string Dump(const std::vector<FileImage>& files) {
  // The images go through real files and the folder reader, not straight to the writer. A problem
  // found on the way fails the test, but the dump is still written and returned.
  ScratchDir dir;
  for (const FileImage& f : files) dir.Write(f.name, f.bytes);
  DirectoryFiles platform(dir.str());
  FolderContents contents = ReadFolder(platform);
  for (const Problem& p : contents.problems) ADD_FAILURE() << Describe(p);
  return WriteSource(contents.dataSet);
}

// A different count returns from this function at once, which keeps both indexes in range below;
// the calling test goes on.
void ExpectSameBytes(const std::vector<FileImage>& a, const std::vector<FileImage>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name);
    // EXPECT_TRUE on the comparison names the file that differs without printing two whole binary
    // strings.
    EXPECT_TRUE(a[i].bytes == b[i].bytes) << a[i].name << " differs after the round trip";
  }
}

TEST(RoundTrip, SampleBuildsTheSameBytesFromItsDump) {
  std::vector<FileImage> built = Build(SampleSource(), "sample.toml");
  // Two failed builds would give two empty lists, which compare equal, so the first is checked for
  // its full count.
  ASSERT_EQ(built.size(), kFileNames.size());
  std::string dumped = Dump(built);
  std::vector<FileImage> again = Build(dumped, "dump.toml");
  ExpectSameBytes(built, again);
  // A second dump must give the same text: the writer has one form for a given set of files.
  EXPECT_EQ(Dump(again), dumped);
}

// Text that the dump must quote, align or keep with care.
TEST(RoundTrip, AwkwardTextKeepsItsBytes) {
  testing::Bodies bodies;
  bodies[0] =
      "cases = \"00012\"\n"
      "deaths = 7\n"
      "age = [\"  leading\", \"say \\\"hi\\\"\"]\n"
      "weight = [\"\", \"back\\\\slash\"]\n"
      "dose = [\"it's \\\"both\\\"\"]\n"
      "death = [\"☺ ▲ µ ½ \u00A0 ⌂\"]\n"
      "comments = [\"'single'\", \"x\"]\n"
      "[[incident.1.toxicity]]\nline = \"\"\ntext = [\"\", \"third only\"]\n"
      "[[incident.1.toxicity]]\nline = \"  1 (0)  \\\"Quoted\\\"\"\ntimeline = { onset = 0, stop = 3000 }\n"
      "[[incident.1.indication]]\nname = \"  Indented\"\n"
      "[[incident.1.indication.therapy]]\nlines = [\"\", \"second only\"]\n"
      "[[incident.1.indication.therapy]]\nlines = []\n";
  bodies[1] =
      "cases = 99999\ndeaths = 0\n[[incident.2.management]]\nmeasure = \"\"\nwhen = \"\"\ntext = [\"\", \"a\", \"\", "
      "\"\"]\n";
  // Empty lines at the end of a list are the ones a dump could drop; here, and after the 37th
  // reference below, they must survive.
  std::string after = "[references]\nlines = [\"\", \"second\", \"\", \"\"]\n";
  for (int i = 1; i <= 38; ++i) {
    after += "[[nonenglish]]\n";
    if (i == 3) {
      after += "citation = [\"\", \"\", \"third line\"]\nabstract = [\"\", \"\"]\n";
    } else if (i == 37) {
      after += "citation = [\"last with text\"]\n";
    } else {
      after += "citation = []\n";
    }
  }
  std::vector<FileImage> built = Build(testing::Source(bodies, after), "awkward.toml");
  ASSERT_EQ(built.size(), kFileNames.size());
  std::string dumped = Dump(built);
  ExpectSameBytes(built, Build(dumped, "dump.toml"));
  // Numbers written as numbers stay numbers; text that only looks like one
  // stays text.
  EXPECT_NE(dumped.find("cases = \"00012\"\ndeaths = 7\n"), std::string::npos);
  EXPECT_NE(dumped.find("cases = 99999\ndeaths = 0\n"), std::string::npos);
  // A quote with no apostrophe goes into a literal string, so nothing moves.
  EXPECT_NE(dumped.find("age = [\"  leading\", 'say \"hi\"']"), std::string::npos) << dumped.substr(0, 400);
  // A TOML literal string has no escapes and cannot hold an apostrophe, so text with both kinds of
  // quote needs a basic string with \".
  EXPECT_NE(dumped.find("dose = [\"it's \\\"both\\\"\"]"), std::string::npos) << dumped.substr(0, 400);
}

}  // namespace
}  // namespace misadose::data
