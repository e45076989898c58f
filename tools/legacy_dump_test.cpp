// `dump` of a data set that `check` flags, where a source can give what the
// program shows: comment lines it never shows, line ends inside fields, a
// file larger than any data set. The dump warns of each, the set built from
// it checks clean, and the program shows the same on both, screen for
// screen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "soak/random.h"
#include "tools/file_writer.h"
#include "tools/folder_reader.h"
#include "tools/test_screen_walk.h"
#include "tools/source_reader.h"
#include "tools/source_writer.h"

namespace misadose::data {
namespace {

using testing::Files;

const DataSet& Sample() {
  static const DataSet sample = [] {
    std::ifstream in(MISADOSE_SAMPLE_SOURCE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    SourceResult r = ReadSource(text.str(), "sample.toml");
    if (!r.dataSet) throw std::runtime_error(r.errors.at(0));
    return *r.dataSet;
  }();
  return sample;
}

Files FilesOf(const DataSet& d) {
  Files files;
  for (FileImage& f : BuildFiles(d)) files[std::string(f.name)] = std::move(f.bytes);
  return files;
}

FolderContents Read(const Files& files) {
  MemoryFiles p;
  for (const auto& [name, bytes] : files) p.Put(name, bytes);
  return ReadFolder(p);
}

// The files `build` makes of the dump of these, or none when the dump
// does not build.
std::optional<Files> Rebuilt(const FolderContents& contents) {
  SourceResult again = ReadSource(WriteSource(contents.dataSet), "dump.toml");
  if (!again.dataSet) {
    ADD_FAILURE() << "the dump does not build: " << again.errors.at(0);
    return std::nullopt;
  }
  return FilesOf(*again.dataSet);
}

std::uint32_t BlockAt(const Files& files, const layout::IndexFile& index, std::uint32_t incident) {
  return static_cast<std::uint32_t>(
      std::stoul(files.at(std::string(index.name)).substr(index.EntryAt(incident), index.offsetWidth)));
}

std::vector<std::string> Described(const std::vector<Problem>& problems) {
  std::vector<std::string> out;
  for (const Problem& p : problems) out.push_back(Describe(p) + " (" + p.inDump + ")");
  return out;
}

// An incident of the sample with fewer than `lines` comment lines, and one
// with toxicities.
std::uint32_t WithFewerComments(std::size_t lines) {
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    if (Sample().incidents[k - 1].cases.comments.size() + lines <= layout::cases::kCommentLines) return k;
  }
  throw std::runtime_error("no incident with room for comment lines");
}
std::uint32_t WithToxicities() {
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    if (!Sample().incidents[k - 1].toxicities.empty()) return k;
  }
  throw std::runtime_error("no incident with toxicities");
}

TEST(LegacyDump, HiddenCommentsAndACarriageReturnShowTheSameAfterARebuild) {
  Files files = FilesOf(Sample());
  // An empty comment line, then two the program never shows.
  const std::uint32_t k = WithFewerComments(3);
  const std::size_t shown = Sample().incidents[k - 1].cases.comments.size();
  const std::uint32_t firstHidden = layout::cases::RecordAt(k) + layout::cases::kCommentsAt +
                                    layout::cases::kCommentWidth * static_cast<std::uint32_t>(shown + 1);
  files["cases.cdf"].replace(firstHidden, 6, "Hidden");
  files["cases.cdf"].replace(firstHidden + layout::cases::kCommentWidth, 4, "Also");
  // A carriage return inside the second line of a toxicity.
  const std::uint32_t t = WithToxicities();
  const std::uint32_t cr =
      BlockAt(files, layout::tox::kIndex, t) + layout::tox::kEntriesAt + layout::tox::kLineWidth + 12;
  files["tox.cdf"][cr] = '\r';

  FolderContents legacy = Read(files);
  EXPECT_TRUE(legacy.Dumpable());
  const std::string who = "incident " + std::to_string(k) + ": comment line ";
  EXPECT_EQ(Described(legacy.problems),
            (std::vector<std::string>{
                "cases.cdf: " + std::to_string(firstHidden) + ": " + who + std::to_string(shown + 2) +
                    " follows an empty one and is never shown (left out of the source)",
                "cases.cdf: " + std::to_string(firstHidden + layout::cases::kCommentWidth) + ": " + who +
                    std::to_string(shown + 3) + " follows an empty one and is never shown (left out of the source)",
                "tox.cdf: " + std::to_string(cr) + ": incident " + std::to_string(t) +
                    ": entry 1 line 2 holds a carriage return, which the program reads as ▲ (the source gives the ▲)",
            }));

  std::optional<Files> rebuilt = Rebuilt(legacy);
  ASSERT_TRUE(rebuilt);
  FolderContents again = Read(*rebuilt);
  EXPECT_EQ(Described(again.problems), std::vector<std::string>{});
  EXPECT_EQ(WriteSource(again.dataSet), WriteSource(legacy.dataSet));
  EXPECT_EQ(again.dataSet.incidents[t - 1].toxicities[0].second[12], '\x1E');

  testing::Walk walk = testing::WalkProgram(files, 1, 30000);
  EXPECT_TRUE(walk.topicsShown.contains({1, static_cast<std::uint16_t>(k)})) << "the walk never showed the comments";
  EXPECT_TRUE(walk.topicsShown.contains({2, static_cast<std::uint16_t>(t)})) << "the walk never showed the toxicity";
  const std::string different = testing::DifferentScreens(files, *rebuilt, 1, 30000);
  EXPECT_TRUE(different.empty()) << different;
}

// The program reads the number of deaths right after the last case field:
// a line feed inside that field moves it one byte on, and the dump gives
// it as the program reads it.
TEST(LegacyDump, ALineFeedMovesWhatTheProgramReadsAfterIt) {
  Files files = FilesOf(Sample());
  const std::uint32_t k = WithFewerComments(0);
  const std::uint32_t record = layout::cases::RecordAt(k);
  const std::uint32_t lf = record + layout::cases::PairField(layout::cases::kDeath, 2).offset + 3;
  files["cases.cdf"][lf] = '\n';
  std::string& cases = files["cases.cdf"];
  cases.replace(record + layout::cases::kNumberOfDeaths.offset, 3, " 12");
  cases[record + layout::cases::kCommentsAt] = '7';  // the byte the program reads last
  FolderContents legacy = Read(files);
  ASSERT_TRUE(legacy.Dumpable()) << ::testing::PrintToString(Described(legacy.problems));
  EXPECT_EQ(legacy.dataSet.incidents[k - 1].cases.numberOfDeaths, "127");
  std::optional<Files> rebuilt = Rebuilt(legacy);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(Read(*rebuilt).dataSet.incidents[k - 1].cases.numberOfDeaths, "127");
  const std::string different = testing::DifferentScreens(files, *rebuilt, 1, 30000);
  EXPECT_TRUE(different.empty()) << different;
}

// What the dump must not carry: a file whose count the program misreads
// has no source that gives what the program shows.
TEST(LegacyDump, RefusesWhatNoSourceCanGive) {
  Files files = FilesOf(Sample());
  files["tox.cdf"].replace(BlockAt(files, layout::tox::kIndex, 3) + layout::tox::kCount.offset, 3, "x1 ");
  files["nonrefs.cdf"][layout::nonrefs::kCitationsAt + 2] = '\0';
  files.erase("manage.cdx");
  FolderContents contents = Read(files);
  EXPECT_FALSE(contents.Dumpable());
  std::size_t blocking = 0;
  for (const Problem& p : contents.problems) blocking += p.inDump.empty() ? 1u : 0u;
  EXPECT_EQ(blocking, 3u) << ::testing::PrintToString(Described(contents.problems));
}

// A file larger than any data set is read no further than a data set can
// use; the rest, which the program never reads, is left out of the dump.
TEST(LegacyDump, AnOversizedFileDumpsWhatTheProgramReads) {
  Files files = FilesOf(Sample());
  const std::uint64_t largest = limits::LargestFileSize("manage.cdf");
  std::string& manage = files["manage.cdf"];
  const std::size_t size = static_cast<std::size_t>(largest) + 4096;
  manage.resize(size, 'z');
  FolderContents contents = Read(files);
  ASSERT_EQ(contents.problems.size(), 1u) << ::testing::PrintToString(Described(contents.problems));
  EXPECT_EQ(Describe(contents.problems[0]), "manage.cdf: 0: larger than any data set (" + std::to_string(size) +
                                                " bytes; at most " + std::to_string(largest) + ")");
  EXPECT_TRUE(contents.Dumpable());
  EXPECT_EQ(WriteSource(contents.dataSet), WriteSource(Read(FilesOf(Sample())).dataSet));
}

// Random damage of the kinds a source can carry, at random places: every
// set that dumps builds a set that checks clean and shows the same.
TEST(LegacyDump, DamagedSetsThatDumpShowTheSameAfterARebuild) {
  const Files good = FilesOf(Sample());
  constexpr std::array<std::string_view, 6> kTextFiles = {"cases.cdf",   "tox.cdf",     "therapy.cdf",
                                                          "manage.cdf", "sortref.cdf", "nonrefs.cdf"};
  int dumped = 0;
  constexpr int kSeeds = 24;
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    soak::Random rng(seed);
    Files files = good;
    std::string damage;
    for (std::uint32_t n = 1 + rng.Below(4); n > 0; --n) {
      std::string& bytes = files[std::string(kTextFiles[rng.Below(kTextFiles.size())])];
      const std::size_t at = rng.Below(static_cast<std::uint32_t>(bytes.size()));
      switch (rng.Below(4)) {
        case 0:
        case 1: {
          const char c = rng.Below(2) == 0 ? '\r' : '\n';
          bytes[at] = c;
          damage += (c == '\r' ? " CR at " : " LF at ") + std::to_string(at);
          break;
        }
        case 2: {
          // A blank comment line with one after it.
          const std::uint32_t k = 1 + rng.Below(layout::kIncidents);
          const std::uint32_t j = 1 + rng.Below(layout::cases::kCommentLines - 1);
          const std::uint32_t line =
              layout::cases::RecordAt(k) + layout::cases::kCommentsAt + layout::cases::kCommentWidth * (j - 1);
          files["cases.cdf"].replace(line, layout::cases::kCommentWidth, layout::cases::kCommentWidth, ' ');
          files["cases.cdf"].replace(line + layout::cases::kCommentWidth, 5, "after");
          damage += " empty comment line " + std::to_string(j) + " of incident " + std::to_string(k);
          break;
        }
        default: {
          std::string& grown = files[std::string(kTextFiles[rng.Below(kTextFiles.size())])];
          grown.resize(static_cast<std::size_t>(limits::LargestFileSize(kTextFiles[0])) * 80, '#');
          damage += " a file grown";
          break;
        }
      }
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + ":" + damage);
    FolderContents contents = Read(files);
    if (!contents.Dumpable()) continue;
    ++dumped;
    std::optional<Files> rebuilt = Rebuilt(contents);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(Described(Read(*rebuilt).problems), std::vector<std::string>{});
    const std::string different = testing::DifferentScreens(files, *rebuilt, seed, 8000);
    EXPECT_TRUE(different.empty()) << different;
  }
  EXPECT_GE(dumped, kSeeds / 3);
}

}  // namespace
}  // namespace misadose::data
