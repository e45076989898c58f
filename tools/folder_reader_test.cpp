// `check`: a good data set, then each class of broken file made from it by
// changing a few bytes at offsets computed from records/layout.h, with the
// one problem it must report.
#include "tools/folder_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "records/data_files.h"
#include "tests/support/scratch_dir.h"
#include "tools/file_writer.h"
#include "tools/source_reader.h"
#include "tools/test_source.h"

namespace misadose::data {
namespace {

using misadose::testing::ScratchDir;
using Files = std::map<std::string, std::string, std::less<>>;

// Takes a source text through ReadSource and BuildFiles and returns the resulting files as a map
// from name to bytes. A source that fails to read is recorded with ADD_FAILURE, because gtest's
// ASSERT macros need a function returning void, and the map comes back empty.
Files GoodFiles() {
  // The key is one less than the incident number: bodies[2] holds the text of incident 3,
  // bodies[18] that of incident 19.
  testing::Bodies bodies;
  // Incident 2 gets one comment line only, so its second stays empty; CommentAfterAnEmptyLine
  // relies on that when it fills the third.
  bodies[1] = "comments = [\"Only line\"]\n";
  // Exactly one toxicity here: the test of a block running into the next one asserts that incident
  // 4's block starts right after this single entry.
  bodies[2] = "[[incident.3.toxicity]]\nline = \"Effect\"\n";
  bodies[4] =
      "[[incident.5.indication]]\nname = \"Indication\"\n"
      "[[incident.5.indication.therapy]]\nlines = [\"One\"]\n"
      "[[incident.5.indication.therapy]]\nlines = [\"Two\"]\n";
  // Two entries, the second with text, so that cutting the end of tox.cdf lands in a line of entry
  // 2, as BlockRunsPastTheEnd expects.
  bodies[18] =
      "[[incident.19.toxicity]]\nline = \"Effect\"\n"
      "[[incident.19.toxicity]]\nline = \"Effect\"\ntext = [\"a\", \"b\"]\n";
  std::string after = "[[nonenglish]]\ncitation = [\"Cite\"]\nabstract = [\"a\", \"b\"]\n";
  SourceResult source = ReadSource(testing::Source(bodies, after), "good.toml");
  Files files;
  if (!source.dataSet) {
    ADD_FAILURE() << source.errors[0];
    return files;
  }
  for (FileImage& f : BuildFiles(*source.dataSet)) files[std::string(f.name)] = std::move(f.bytes);
  return files;
}

// The block offset an index entry holds.
std::uint32_t BlockAt(const Files& files, const layout::IndexFile& index, std::uint32_t incident) {
  // stoul skips leading blanks and stops at the first character after the digits, so an entry such
  // as "  123" gives 123. The index must still be intact when this is called; the cases that spoil
  // an index entry do not look a block up through it.
  return static_cast<std::uint32_t>(
      std::stoul(files.at(std::string(index.name)).substr(index.EntryAt(incident), index.offsetWidth)));
}

// Goes through a real folder on disk, where the tests of DamageIn and DamageInFolder use
// MemoryFiles. A name absent from the map is simply not written, which is how a missing file is
// made.
std::vector<Problem> Check(const Files& files) {
  ScratchDir dir;
  for (const auto& [name, bytes] : files) dir.Write(name, bytes);
  DirectoryFiles platform(dir.str());
  return ReadFolder(platform).problems;
}

// Overwrites in place, as many bytes as it is given, so the file keeps its length and later
// offsets stay valid. The name must be in the map, and the bytes must fit before the end of the
// file.
void Put(Files& files, std::string_view name, std::uint32_t at, std::string_view bytes) {
  files.find(name)->second.replace(at, bytes.size(), bytes);
}
// Drops bytes from the end; the count must not exceed the file's size, or the unsigned subtraction
// wraps round.
void Cut(Files& files, std::string_view name, std::size_t bytes) {
  std::string& s = files.find(name)->second;
  s.resize(s.size() - bytes);
}

// One way to break the good files and the single problem expected from it. The expected offset
// comes from running breakFiles, since block positions are known only once the files are built.
struct Broken {
  const char* name;
  // Breaks the good files; returns the offset the problem must name.
  std::function<std::uint32_t(Files&)> breakFiles;
  std::string file;
  std::string what;  // how the report starts, after "file: offset: "
  Severity severity;
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the same namespace as
// Broken; without it a failing case would be printed as raw bytes.
void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

std::vector<Broken> BrokenFiles() {
  using layout::cases::PairField;
  using layout::cases::RecordAt;
  // The lambdas below capture these names by reference and run after this function has returned.
  // That works because the references are bound to layout constants; a local object captured the
  // same way would be gone by then.
  const auto& tox = layout::tox::kIndex;
  const auto& therapy = layout::therapy::kIndex;
  const auto& manage = layout::manage::kIndex;
  return {
      {"MissingFile",
       [](Files& f) {
         f.erase("tox.cdf");
         return 0u;
       },
       "tox.cdf", "cannot be opened: missing, or not a regular file", Severity::kDamage},
      {"CountNotANumber",
       [&](Files& f) {
         // The replacement is three characters, the full width of the count, so the neighbouring
         // bytes are untouched and the report quotes the blank too.
         std::uint32_t at = BlockAt(f, tox, 3) + layout::tox::kCount.offset;
         Put(f, "tox.cdf", at, "x1 ");
         return at;
       },
       "tox.cdf", "incident 3: entry count is not a number: 'x1 '", Severity::kDamage},
      {"CountBlank",
       [&](Files& f) {
         std::uint32_t at = BlockAt(f, manage, 4) + layout::manage::kSectionCount.offset;
         Put(f, "manage.cdf", at, "  ");
         return at;
       },
       "manage.cdf", "incident 4: section count is blank (the program reads it as 0)", Severity::kNote},
      {"BlockRunsPastTheEnd",
       [&](Files& f) {
         Cut(f, "tox.cdf", 10);  // the last entry's tail and three bytes of its third line
         // The offset is where the incomplete line starts, not where the file ends: past the
         // block's head, the whole first entry and two lines of the second.
         return BlockAt(f, tox, 19) + layout::tox::kEntriesAt + layout::tox::kEntryLength + 2 * layout::tox::kLineWidth;
       },
       "tox.cdf", "incident 19: entry 2 line 3 runs past the end of the file", Severity::kDamage},
      {"TooManyToxicities",
       [&](Files& f) {
         // The block really has one entry, yet only the limit may be reported: the tests accept no
         // second problem about entries that are not there. A small wrong count, 2, is tried in
         // ABlockThatRunsIntoAnotherIncidentsIsDamage.
         std::uint32_t at = BlockAt(f, tox, 3) + layout::tox::kCount.offset;
         Put(f, "tox.cdf", at, " 58");
         return at;
       },
       "tox.cdf", "incident 3: 58 entries may take 234 lines; the program holds 230", Severity::kNote},
      {"IndexPointsOutsideItsDataFile",
       [&](Files& f) {
         Put(f, "tox.cdx", tox.EntryAt(3), "99999");
         // The problem is placed at the index entry holding the bad number, not at the position
         // the number points to.
         return tox.EntryAt(3);
       },
       "tox.cdx", "incident 3: offset 99999 lies outside tox.cdf (", Severity::kDamage},
      {"IndexEntryNotANumber",
       [&](Files& f) {
         Put(f, "manage.cdx", manage.EntryAt(2), "  1a23");
         return manage.EntryAt(2);
       },
       "manage.cdx", "incident 2: offset is not a number: '  1a23'", Severity::kDamage},
      {"IndexEntryLeftAlignedWhereTheProgramDoesNotTrim",
       [&](Files& f) {
         // The same left alignment is accepted in therapy.cdx, as
         // AcceptsALeftAlignedEntryWhereTheProgramTrimsIt shows; the rule depends on the index.
         Put(f, "tox.cdx", tox.EntryAt(4), "10   ");
         return tox.EntryAt(4);
       },
       "tox.cdx", "incident 4: offset is not a number: '10   '", Severity::kDamage},
      {"IndexRunsPastTheEnd",
       [&](Files& f) {
         // Incident 12 has the first entry that no longer fits in 100 bytes. The entries after it
         // are lost as well but must not add problems of their own.
         f["tox.cdx"].resize(100);
         return tox.EntryAt(12);
       },
       "tox.cdx", "incident 12: offset runs past the end of the file (100 bytes)", Severity::kDamage},
      {"MenuOfNoLines",
       [&](Files& f) {
         // The first section is the menu, so CountAt(1) is the menu's line count. Its lines come
         // in pairs: 0 and 3 are damage, while 20 is even but above the 18 held, and so only a
         // note.
         std::uint32_t at = BlockAt(f, manage, 1) + layout::manage::CountAt(1);
         Put(f, "manage.cdf", at, "  0");
         return at;
       },
       "manage.cdf", "incident 1: a menu section of 0 lines; it holds pairs of lines, 2 to 18", Severity::kDamage},
      {"MenuOfOddLines",
       [&](Files& f) {
         std::uint32_t at = BlockAt(f, manage, 6) + layout::manage::CountAt(1);
         Put(f, "manage.cdf", at, "  3");
         return at;
       },
       "manage.cdf", "incident 6: a menu section of 3 lines", Severity::kDamage},
      {"MenuTooLong",
       [&](Files& f) {
         std::uint32_t at = BlockAt(f, manage, 7) + layout::manage::CountAt(1);
         Put(f, "manage.cdf", at, " 20");
         return at;
       },
       "manage.cdf", "incident 7: a menu section of 20 lines", Severity::kNote},
      {"SectionsDoNotMatchTheMenu",
       [&](Files& f) {
         // A menu of one measure is one pair of lines, and needs two sections: the menu itself and
         // one for the measure. A count of 3 therefore disagrees with it.
         std::uint32_t at = BlockAt(f, manage, 8) + layout::manage::kSectionCount.offset;
         Put(f, "manage.cdf", at, " 3");
         return at;
       },
       "manage.cdf", "incident 8: 3 sections for a menu of 1 measure, which needs 2", Severity::kDamage},
      {"TooManySections",
       [&](Files& f) {
         std::uint32_t at = BlockAt(f, manage, 9) + layout::manage::kSectionCount.offset;
         Put(f, "manage.cdf", at, "11");
         return at;
       },
       "manage.cdf", "incident 9: 11 sections; the program holds 1 to 10", Severity::kNote},
      {"SectionTooLong",
       [&](Files& f) {
         std::uint32_t at = BlockAt(f, manage, 10) + layout::manage::CountAt(2);
         Put(f, "manage.cdf", at, "201");
         return at;
       },
       "manage.cdf", "incident 10: section 2 has 201 lines; the program holds 200", Severity::kNote},
      {"IndicationWithoutTherapies",
       [&](Files& f) {
         std::uint32_t at = BlockAt(f, therapy, 5) + layout::therapy::kRecordsAt;
         Put(f, "therapy.cdf", at, "  0");
         return at;
       },
       "therapy.cdf", "incident 5: indication 1 has no therapies", Severity::kDamage},
      {"TooManyIndications",
       [&](Files& f) {
         std::uint32_t at = BlockAt(f, therapy, 5) + layout::therapy::kIndicationCount.offset;
         Put(f, "therapy.cdf", at, "51");
         return at;
       },
       "therapy.cdf", "incident 5: 51 indications; the program holds 50", Severity::kNote},
      {"TooManyTherapies",
       [&](Files& f) {
         // At four lines a therapy, 126 make 504 lines, over the 500 held; 125 would fill it
         // exactly.
         std::uint32_t at = BlockAt(f, therapy, 5) + layout::therapy::kRecordsAt;
         Put(f, "therapy.cdf", at, "126");
         return at;
       },
       "therapy.cdf",
       "incident 5: indication 1 brings the therapies to 126, which take 504 lines; the program holds 500", Severity::kNote},
      {"LineFeedInAField",
       [](Files& f) {
         // For a bad character the offset names the byte itself, here the fourth of the field, and
         // not the start of the field.
         std::uint32_t at = RecordAt(2) + PairField(layout::cases::kAge, 1).offset + 3;
         Put(f, "cases.cdf", at, "\n");
         return at;
       },
       "cases.cdf", "incident 2: age line 1 holds a line feed: the program skips it and reads a byte past the field", Severity::kNote},
      {"CarriageReturnInAField",
       [](Files& f) {
         std::uint32_t at = layout::sortref::LineAt(5) + 10;
         Put(f, "sortref.cdf", at, "\r");
         return at;
       },
       "sortref.cdf", "reference line 5 holds a carriage return, which the program reads as ▲", Severity::kNote},
      {"NulInAField",
       [](Files& f) {
         std::uint32_t at = layout::nonrefs::kCitationsAt + 2;
         // The length must be given: built from the literal alone, the view would end at the NUL
         // and be empty, and Put would change nothing.
         Put(f, "nonrefs.cdf", at, std::string_view("\0", 1));
         return at;
       },
       "nonrefs.cdf", "reference 1: citation line 1 holds a NUL byte, which ends its text on the screen", Severity::kDamage},
      {"TooManyAbstractLines",
       [](Files& f) {
         Put(f, "nonrefs.cdf", layout::nonrefs::kAbstractCount.offset, "51");
         return layout::nonrefs::kAbstractCount.offset;
       },
       "nonrefs.cdf", "reference 1: 51 abstract lines; the program holds 50", Severity::kNote},
      {"NonEnglishReferencesCutShort",
       [](Files& f) {
         Cut(f, "nonrefs.cdf", 10);
         // The size is read after the cut, so the 10 bytes are added back to get the old length;
         // one line stride before that is the start of the file's last line.
         return static_cast<std::uint32_t>(f["nonrefs.cdf"].size() + 10 - layout::nonrefs::kLineStride);
       },
       "nonrefs.cdf", "reference 38: citation line 4 runs past the end of the file", Severity::kDamage},
      {"CommentAfterAnEmptyLine",
       [](Files& f) {
         std::uint32_t at = RecordAt(2) + layout::cases::kCommentsAt + 2 * layout::cases::kCommentWidth;
         Put(f, "cases.cdf", at, "hidden");
         return at;
       },
       "cases.cdf", "incident 2: comment line 3 follows an empty one and is never shown", Severity::kNote},
      {"ReferenceListCutShort",
       [](Files& f) {
         f["sortref.cdf"].resize(layout::sortref::LineAt(193));
         return layout::sortref::LineAt(193);
       },
       "sortref.cdf", "reference line 193 runs past the end of the file (14976 bytes)", Severity::kNote},
      {"CaseRecordsCutShort",
       [](Files& f) {
         f["cases.cdf"].resize(RecordAt(19) + 100);
         return RecordAt(19) + PairField(layout::cases::kWeight, 2).offset;
       },
       "cases.cdf", "incident 19: weight line 2 runs past the end of the file", Severity::kDamage},
  };
}

class CheckFinds : public ::testing::TestWithParam<Broken> {};

TEST_P(CheckFinds, TheOneProblemAtItsOffset) {
  Files files = GoodFiles();
  // Must come before Check, as it both edits the files and works out the offset to expect.
  std::uint32_t offset = GetParam().breakFiles(files);
  std::vector<Problem> problems = Check(files);
  // Stops the test unless there is exactly one problem, which also makes the uses of problems[0]
  // below valid.
  ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString([&] {
    std::vector<std::string> all;
    for (const Problem& p : problems) all.push_back(Describe(p));
    return all;
  }());
  EXPECT_EQ(problems[0].file, GetParam().file);
  EXPECT_EQ(problems[0].offset, offset);
  // Only the beginning is compared, so a case may leave out the tail of a message, as "lies
  // outside tox.cdf (" does.
  EXPECT_EQ(problems[0].what.substr(0, GetParam().what.size()), GetParam().what) << problems[0].what;
  EXPECT_EQ(SeverityName(problems[0].severity), SeverityName(GetParam().severity)) << problems[0].what;
}

// The program judges one topic's files for one incident as it reads them:
// it sees the damage `check` finds there, and none in another incident.
TEST_P(CheckFinds, TheProgramSeesTheDamageOfTheIncidentItReads) {
  Files files = GoodFiles();
  GetParam().breakFiles(files);
  const std::vector<Problem> all = Check(files);
  ASSERT_EQ(all.size(), 1u);
  const Problem& found = all[0];
  MemoryFiles memory;
  for (const auto& [name, bytes] : files) memory.Put(name, bytes);
  const std::string_view names[] = {found.file};
  const int incident = static_cast<int>(found.incident);
  const std::vector<Problem> seen = DamageIn(memory, {incident, names});
  // DamageIn is expected to return neither notes nor files that could not be opened, so for those
  // cases an empty result is the right one.
  if (!found.Damage() || found.unopened) {
    EXPECT_TRUE(seen.empty()) << Describe(seen.front());
    return;
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(Describe(seen[0]), Describe(found));
  // Incident 0 marks a problem tied to no incident, such as one in the reference list, so there is
  // no other incident to compare with. Otherwise incident 1 is asked for, or 2 when the damage is
  // in 1 itself.
  if (incident != 0) {
    const std::vector<Problem> elsewhere = DamageIn(memory, {incident == 1 ? 2 : 1, names});
    EXPECT_TRUE(elsewhere.empty()) << Describe(elsewhere.front());
  }
}

// At start the program judges the whole folder, each file read whole and
// its text let go group by group: it finds the same damage as `check`.
TEST_P(CheckFinds, TheStartSeesTheDamageCheckFinds) {
  Files files = GoodFiles();
  GetParam().breakFiles(files);
  MemoryFiles memory;
  for (const auto& [name, bytes] : files) memory.Put(name, bytes);
  std::vector<std::string> expected;
  // Check also returns notes and unopened files; they are filtered out because the start-up pass
  // reports damage only. The comparison below is of whole lists, so the order must agree too.
  for (const Problem& p : Check(files)) {
    if (p.Damage() && !p.unopened) expected.push_back(Describe(p));
  }
  std::vector<std::string> seen;
  for (const Problem& p : DamageInFolder(memory)) seen.push_back(Describe(p));
  EXPECT_EQ(seen, expected);
  std::vector<std::string> throughTheReader;
  // An empty request names no incident and no files, and must give the same damage as the pass
  // over the whole folder.
  for (const Problem& p : DamageIn(memory, {})) throughTheReader.push_back(Describe(p));
  EXPECT_EQ(seen, throughTheReader);
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Classes, CheckFinds, ::testing::ValuesIn(BrokenFiles()),
                         [](const auto& param) { return std::string(param.param.name); });

// A count that says more than its block holds: the block takes in the
// start of the next incident's, which the program and check both see.
TEST(Check, ABlockThatRunsIntoAnotherIncidentsIsDamage) {
  Files files = GoodFiles();
  const std::uint32_t block = BlockAt(files, layout::tox::kIndex, 3);
  const std::uint32_t next = BlockAt(files, layout::tox::kIndex, 4);
  ASSERT_EQ(next, block + layout::tox::kEntriesAt + layout::tox::kEntryLength) << "incident 3 has one toxicity";
  // Incident 3 now claims a second entry. It would lie where incident 4's block begins, so the
  // claimed block ends at next + kEntryLength - 1, the inclusive end in the message below.
  Put(files, "tox.cdf", block + layout::tox::kCount.offset, "  2");
  const std::string what = "incident 3: its block (bytes " + std::to_string(block) + " to " +
                           std::to_string(next + layout::tox::kEntryLength - 1) +
                           ") runs into that of incident 4, which starts at " + std::to_string(next);
  auto runsInto = [&](const Problem& p) { return p.file == "tox.cdf" && p.what == what; };
  const std::vector<Problem> all = Check(files);
  // Searches for the one message instead of expecting a single problem, since reading incident 4's
  // bytes as an entry may bring up others.
  const auto found = std::find_if(all.begin(), all.end(), runsInto);
  ASSERT_NE(found, all.end()) << ::testing::PrintToString([&] {
    std::vector<std::string> described;
    for (const Problem& p : all) described.push_back(Describe(p));
    return described;
  }());
  EXPECT_TRUE(found->Damage());
  EXPECT_EQ(found->offset, block);
  MemoryFiles memory;
  for (const auto& [name, bytes] : files) memory.Put(name, bytes);
  const std::string_view names[] = {"tox.cdf"};
  const std::vector<Problem> seen = DamageIn(memory, {3, names});
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), runsInto));
  // The overlap is charged to the incident whose count is wrong; incident 4, whose own bytes are
  // unchanged, must show no damage.
  EXPECT_TRUE(DamageIn(memory, {4, names}).empty());
}

// The broken cases rest on this: as the good files give no problem at all, the one found after an
// edit must come from that edit.
TEST(Check, PassesTheFilesBuildWrites) { EXPECT_TRUE(Check(GoodFiles()).empty()); }

TEST(Check, AcceptsALeftAlignedEntryWhereTheProgramTrimsIt) {
  Files files = GoodFiles();
  const auto& index = layout::therapy::kIndex;
  std::string entry = std::to_string(BlockAt(files, index, 6));
  // Pads on the right and cuts to the entry's width: with a width of 5, "123" becomes "123  ". The
  // value stays the same and only its alignment changes.
  Put(files, "therapy.cdx", index.EntryAt(6), (entry + "     ").substr(0, index.offsetWidth));
  EXPECT_TRUE(Check(files).empty());
}

TEST(Check, ReportsEveryFileMissingInFileOrder) {
  ScratchDir empty;
  DirectoryFiles platform(empty.str());
  std::vector<Problem> problems = ReadFolder(platform).problems;
  // One problem for each name shows that reading goes on after a file that cannot be opened.
  ASSERT_EQ(problems.size(), kFileNames.size());
  for (std::size_t i = 0; i < kFileNames.size(); ++i) {
    EXPECT_EQ(Describe(problems[i]),
              std::string(kFileNames[i]) + ": 0: cannot be opened: missing, or not a regular file");
  }
}

TEST(Check, PassesTheSample) {
  std::ifstream in(MISADOSE_SAMPLE_SOURCE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  SourceResult source = ReadSource(text.str(), "sample.toml");
  ASSERT_TRUE(source.dataSet.has_value()) << source.errors[0];
  Files files;
  for (FileImage& f : BuildFiles(*source.dataSet)) files[std::string(f.name)] = std::move(f.bytes);
  EXPECT_TRUE(Check(files).empty());
}

}  // namespace
}  // namespace misadose::data
