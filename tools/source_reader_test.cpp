/*
 * Pins down how a TOML source becomes a data set and what the error for a bad one must say, down
 * to its line number. Apart from the two README tests at the end, the tests build a source with
 * the helpers of tools/test_source.h, often with one place changed, and pass it through Read.
 * Accepted sources are checked field by field; a table of rejected ones feeds a single
 * parameterised test. The README tests tie tools/README.md to the reader and its limits, so a
 * change to that document can fail them too.
 */
#include "tools/source_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "text/codepage437.h"
#include "tools/test_source.h"

namespace misadose::data {
namespace {

using testing::Repeat;
using testing::SourceWithIncident1;

// The name given here is the "test.toml" that opens the expected errors, so the two must change
// together. The file size keeps its default of 0, as the whole text is passed.
SourceResult Read(const std::string& text) { return ReadSource(text, "test.toml"); }

// The helper's filling is the baseline for the other tests: one measure named "Measure" in each
// incident and no toxicities or indications. If it were not valid, the cases that expect exactly
// one error would see others as well.
TEST(ReadSource, MinimalSourceIsValid) {
  SourceResult r = Read(SourceWithIncident1(""));
  ASSERT_TRUE(r.dataSet.has_value()) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_TRUE(r.errors.empty());
  for (const Incident& i : r.dataSet->incidents) {
    ASSERT_EQ(i.measures.size(), 1u);
    EXPECT_EQ(i.measures[0].name, "Measure");
    EXPECT_TRUE(i.toxicities.empty());
    EXPECT_TRUE(i.indications.empty());
  }
}

// The number 12 is padded on the left to the five characters of its field, while the string "n/a"
// is kept as written. Leading blanks in strings survive, since they place the text on the screen.
// Each non-ASCII character becomes one byte: µ is E6, ½ is AB, é is 82 and ☺ is 01. A key that is
// left out, like weight here, gives empty texts, and an empty first item of text still takes its
// place, so "third" lands in the third line.
TEST(ReadSource, TextBecomesCodePage437AndNumbersAlignRight) {
  SourceResult r =
      Read(SourceWithIncident1("cases = 12\n"
                               "deaths = \"n/a\"\n"
                               "age = [\"4.5 µg\", \"  ½ café\"]\n"
                               "comments = [\"First ☺\", \"Second\"]\n"
                               "[[incident.1.toxicity]]\n"
                               "line = \"  3 (1)  Effect\"\n"
                               "text = [\"\", \"third\"]\n"));
  // The assertion ends the test before the empty optional is dereferenced. The streamed message is
  // evaluated only on failure, when the reader must have given at least one error.
  ASSERT_TRUE(r.dataSet.has_value()) << r.errors[0];
  const Incident& i = r.dataSet->incidents[0];
  EXPECT_EQ(i.cases.numberOfCases, "   12");
  EXPECT_EQ(i.cases.numberOfDeaths, "n/a");
  EXPECT_EQ(i.cases.pairs[layout::cases::kAge][0], "4.5 \xE6g");
  EXPECT_EQ(i.cases.pairs[layout::cases::kAge][1], "  \xAB caf\x82");
  EXPECT_EQ(i.cases.pairs[layout::cases::kWeight][0], "");
  EXPECT_EQ(i.cases.comments, (std::vector<std::string>{"First \x01", "Second"}));
  ASSERT_EQ(i.toxicities.size(), 1u);
  EXPECT_EQ(i.toxicities[0].first, "  3 (1)  Effect");
  EXPECT_EQ(i.toxicities[0].second, "");
  EXPECT_EQ(i.toxicities[0].third, "third");
}

// The bar is drawn into the blanks of the first line, after the name, and the other lines stay as
// given. The toxicity's bar is closed at both ends, for onset 2 and stop 24. The therapy starts at
// 0 and lasts 2000 hours, past the right edge of the chart, so its bar ends in an arrow instead of
// a closing mark; the fatality at 1440 appears as a √ within it.
TEST(ReadSource, DrawsTimelinesIntoTheirLines) {
  SourceResult r =
      Read(SourceWithIncident1("[[incident.1.toxicity]]\n"
                               "line = \"  3 (1)  Effect\"\n"
                               "timeline = { onset = 2, stop = 24 }\n"
                               "[[incident.1.indication]]\n"
                               "name = \"Indication\"\n"
                               "[[incident.1.indication.therapy]]\n"
                               "lines = [\"Measure A\", \"detail\"]\n"
                               "timeline = { onset = 0, duration = 2000, fatality = 1440 }\n"));
  ASSERT_TRUE(r.dataSet.has_value()) << r.errors[0];
  const Incident& i = r.dataSet->incidents[0];
  // Compared as UTF-8 so that the box-drawing characters can be read here and in a failure
  // message.
  EXPECT_EQ(cp437::ToUtf8(i.toxicities[0].first),
            "  3 (1)  Effect                   ├─────────────┤                          ");
  const Therapy& t = i.indications[0].therapies[0];
  EXPECT_EQ(cp437::ToUtf8(t.lines[0]), "Measure A                       ├─────────────────────────────────────────√─>");
  EXPECT_EQ(t.lines[1], "detail");
  // A therapy has three lines; those the source does not give are blank.
  EXPECT_EQ(t.lines[2], "");
}

// Each class of bad source, with the one error it must give: file, line,
// field and what is wrong.
struct BadSource {
  // Also the suffix of the test's name, so it must be unique in the table and hold only letters
  // and digits.
  const char* name;
  std::string source;
  // The complete message, compared character for character: rewording an error in the reader means
  // changing it here.
  std::string error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadSource. A failure then shows the case's name instead of a dump of the struct's bytes.
void PrintTo(const BadSource& b, std::ostream* os) { *os << b.name; }

// The source without the first occurrence of `line`.
std::string WithoutLine(std::string source, std::string_view line) {
  // The line must occur in the source: otherwise find gives npos and erase throws
  // std::out_of_range. The source is passed by value, so the caller's text is untouched.
  return source.erase(source.find(line), line.size());
}

// The line number of the first occurrence of `text`.
int LineOf(const std::string& source, std::string_view text) {
  // Counts the line ends before the text and adds one, so text on the first line gives 1. The text
  // must occur in the source, or the end of the counted range would lie outside the string.
  return 1 + static_cast<int>(std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(source.find(text)), '\n'));
}

// "test.toml:N" for line N of a body that opens a table, which the case
// keys SourceWithIncident1 adds before that table move down.
std::string Moved(int line) { return "test.toml:" + std::to_string(line + testing::kAddedCaseLines); }

std::vector<BadSource> BadSources() {
  // One character more than an indication's name may hold. The other limit cases also go just one
  // over, such as 26 of 25 characters or 201 of 200 text lines, so a limit that is one too lax
  // lets its source through and fails the test.
  std::string longName(61, 'n');
  return {
      {"UnknownKey", SourceWithIncident1("colour = \"red\"\n"),
       "test.toml:2: incident.1.colour: unknown key; the keys here are cases, deaths, age, weight, discovery, dose, "
       "normalized-dose, prior-exposure, death, comments, toxicity, indication and management"},
      {"MisspeltKey", SourceWithIncident1("cazes = 3\n"), "test.toml:2: incident.1.cazes: unknown key; did you mean cases?"},
      {"KeyInAnotherSpelling", SourceWithIncident1("Prior_Exposure = []\n"),
       "test.toml:2: incident.1.Prior_Exposure: unknown key; did you mean prior-exposure?"},
      {"StartOfAKey", SourceWithIncident1("[[incident.1.tox]]\n"),
       Moved(2) + ": incident.1.tox: unknown key; did you mean toxicity?"},
      {"MisspeltTable", SourceWithIncident1("[referenses]\nlines = []\n"),
       Moved(2) + ": referenses: unknown key; did you mean references?"},
      {"NoDeaths", WithoutLine(SourceWithIncident1(""), "deaths = \"\"\n"),
       "test.toml:1: incident.1.deaths: missing: the case screen shows the number of deaths (deaths = \"\" leaves "
       "it blank)"},
      {"NoReferences", WithoutLine(SourceWithIncident1(""), "[references]\nlines = []\n"),
       "test.toml:1: references: missing: the reference screen shows its lines ([references] with lines = [] leaves "
       "it blank)"},
      {"NoReferenceLines", WithoutLine(SourceWithIncident1(""), "lines = []\n"),
       "test.toml:" + std::to_string(LineOf(SourceWithIncident1(""), "[references]")) +
           ": references.lines: missing: the reference screen shows them (lines = [] leaves it blank)"},
      {"MeasureWithoutWhen", SourceWithIncident1("[[incident.1.management]]\nmeasure = \"M\"\ntext = []\n", false),
       Moved(2) + ": incident.1.management.1.when: missing: the menu shows when to consider the measure (when = \"\" "
                  "leaves it blank)"},
      {"MeasureWithoutText", SourceWithIncident1("[[incident.1.management]]\nmeasure = \"M\"\nwhen = \"\"\n", false),
       Moved(2) + ": incident.1.management.1.text: missing: the measure's text shows when it is chosen (text = [] "
                  "leaves it blank)"},
      {"TherapyWithoutLines",
       SourceWithIncident1("[[incident.1.indication]]\nname = \"I\"\n[[incident.1.indication.therapy]]\n"),
       Moved(4) + ": incident.1.indication.1.therapy.1.lines: missing: the chart shows the therapy's three lines "
                  "(lines = [] leaves it blank)"},
      {"ReferenceWithoutCitation", SourceWithIncident1("[[nonenglish]]\nabstract = []\n"),
       Moved(2) + ": nonenglish.1.citation: missing: the list shows the reference's citation (citation = [] leaves it "
                  "blank)"},
      {"WrongType", SourceWithIncident1("cases = true\n"),
       "test.toml:2: incident.1.cases: must be a whole number or a string, not true or false"},
      {"ListWanted", SourceWithIncident1("age = \"4\"\n"), "test.toml:2: incident.1.age: must be a list, not a string"},
      {"NoCodePage437Form", SourceWithIncident1("age = [\"4 €\"]\n"),
       "test.toml:2: incident.1.age.1: character 3 ('€') has no code page 437 form"},
      {"ReadsAsLineEnd", SourceWithIncident1("age = [\"a♪\"]\n"),
       "test.toml:2: incident.1.age.1: character 2 ('♪') cannot be stored: the program reads its byte as a line end"},
      {"TextTooLong", SourceWithIncident1("weight = [\"\", \"" + std::string(26, 'w') + "\"]\n"),
       "test.toml:2: incident.1.weight.2: 26 characters; the field holds 25"},
      {"NumberTooWide", SourceWithIncident1("cases = 123456\n"),
       "test.toml:2: incident.1.cases: 123456 does not fit the 5 characters of the field"},
      {"TooManyComments", SourceWithIncident1("comments = [" + Repeat("\"c\", ", 7) + "]\n"),
       "test.toml:2: incident.1.comments: 7 comment lines; the program holds 6"},
      {"CommentWithoutCodePage437Form", SourceWithIncident1("comments = [\"€\"]\n"),
       "test.toml:2: incident.1.comments.1: character 1 ('€') has no code page 437 form"},
      {"IncidentGivenTwice", SourceWithIncident1("[incident.01]\n"), Moved(2) + ": incident.01: incident 1 is given twice"},
      {"EmptyComment", SourceWithIncident1("comments = [\n\"one\",\n\"  \",\n\"three\"]\n"),
       "test.toml:4: incident.1.comments.2: an empty comment line ends the comments: the lines after it would never "
       "show"},
      {"ToxicityLineTooLong", SourceWithIncident1("[[incident.1.toxicity]]\nline = \"" + std::string(81, 'x') + "\"\n"),
       Moved(3) + ": incident.1.toxicity.1.line: 81 characters; the field holds 80"},
      {"ToxicityWithoutLine", SourceWithIncident1("[[incident.1.toxicity]]\ntext = [\"t\"]\n"),
       Moved(2) + ": incident.1.toxicity.1.line: missing: the first line names the toxicity"},
      {"TooManyToxicities", SourceWithIncident1(Repeat("[[incident.1.toxicity]]\nline = \"x\"\n", 58)),
       Moved(116) + ": incident.1.toxicity: 58 toxicities; the program holds 57 (each may take four lines of its 230)"},
      {"TimelineOverText",
       SourceWithIncident1("[[incident.1.toxicity]]\nline = \"" + std::string(31, 'x') +
                           "\"\ntimeline = { onset = 1, stop = 2 }\n"),
       Moved(4) + ": incident.1.toxicity.1.timeline: character 31 of the line is not blank: the timeline takes "
       "characters 31 to 75"},
      {"TimelineStopAndDuration",
       SourceWithIncident1("[[incident.1.toxicity]]\nline = \"x\"\ntimeline = { onset = 1, stop = 2, duration = 1 }\n"),
       Moved(4) + ": incident.1.toxicity.1.timeline: needs either a stop or a duration (hours), not both"},
      {"TimelineBackwards",
       SourceWithIncident1("[[incident.1.toxicity]]\nline = \"x\"\ntimeline = { onset = 5, stop = 2 }\n"),
       Moved(4) + ": incident.1.toxicity.1.timeline: the stop comes before the onset"},
      {"TimelineWithoutOnset", SourceWithIncident1("[[incident.1.toxicity]]\nline = \"x\"\ntimeline = { stop = 2 }\n"),
       Moved(4) + ": incident.1.toxicity.1.timeline: needs an onset (hours)"},
      {"ToxicityFatality",
       SourceWithIncident1("[[incident.1.toxicity]]\nline = \"x\"\ntimeline = { onset = 1, stop = 2, fatality = 2 }\n"),
       Moved(4) + ": incident.1.toxicity.1.timeline.fatality: unknown key; the keys here are onset, stop and duration"},
      {"IndicationWithoutTherapy", SourceWithIncident1("[[incident.1.indication]]\nname = \"I\"\n"),
       Moved(2) + ": incident.1.indication.1.therapy: missing: an indication needs a therapy"},
      {"IndicationNameTooLong",
       SourceWithIncident1("[[incident.1.indication]]\nname = \"" + longName +
                           "\"\n[[incident.1.indication.therapy]]\nlines = [\"t\"]\n"),
       Moved(3) + ": incident.1.indication.1.name: 61 characters; the field holds 60"},
      {"TooManyIndications",
       SourceWithIncident1(Repeat("[[incident.1.indication]]\nname = \"I\"\n[[incident.1.indication.therapy]]\n", 51)),
       Moved(152) + ": incident.1.indication: 51 indications; the program holds 50"},
      {"TooManyTherapiesInOneIndication",
       SourceWithIncident1("[[incident.1.indication]]\nname = \"I\"\n" +
                           Repeat("[[incident.1.indication.therapy]]\n", 126)),
       Moved(129) + ": incident.1.indication.1.therapy: 126 therapies; the program holds 125"},
      {"TooManyTherapiesInTheIncident",
       SourceWithIncident1(
           Repeat("[[incident.1.indication]]\nname = \"I\"\n" + Repeat("[[incident.1.indication.therapy]]\nlines = []\n", 63),
                  2)),
       Moved(256) + ": incident.1.indication.2.therapy.63: more than 125 therapies in the incident; each takes four "
       "of the program's 500 lines"},
      {"TooManyTherapyLines",
       SourceWithIncident1("[[incident.1.indication]]\nname = \"I\"\n[[incident.1.indication.therapy]]\n"
                           "lines = [\"1\", \"2\", \"3\", \"4\"]\n"),
       Moved(5) + ": incident.1.indication.1.therapy.1.lines: 4 lines; the program holds 3"},
      {"NoManagement", SourceWithIncident1("", false),
       "test.toml:1: incident.1.management: missing: the management menu needs at least one measure"},
      {"TooManyMeasures", SourceWithIncident1(Repeat("[[incident.1.management]]\nmeasure = \"M\"\n", 10), false),
       Moved(20) + ": incident.1.management: 10 measures; the program holds 9 (the menu holds 18 lines, two a "
       "measure)"},
      {"SectionTooLong",
       SourceWithIncident1(
           "[[incident.1.management]]\nmeasure = \"M\"\nwhen = \"\"\ntext = [" + Repeat("\"t\",", 201) + "]\n", false),
       Moved(5) + ": incident.1.management.1.text: 201 text lines; the program holds 200"},
      {"IncidentOutOfRange", SourceWithIncident1("[incident.20]\n"),
       Moved(2) + ": incident.20: incidents are numbered 1 to 19"},
      {"TooManyReferenceLines", SourceWithIncident1("[references]\nlines = [" + Repeat("\"r\",", 194) + "]\n"),
       Moved(3) + ": references.lines: 194 reference lines; the program holds 193"},
      {"TooManyNonEnglishReferences", SourceWithIncident1(Repeat("[[nonenglish]]\n", 39)),
       Moved(40) + ": nonenglish: 39 references; the program holds 38"},
      {"TooManyAbstractLines", SourceWithIncident1("[[nonenglish]]\ncitation = []\nabstract = [" + Repeat("\"a\",", 51) + "]\n"),
       Moved(4) + ": nonenglish.1.abstract: 51 abstract lines; the program holds 50"},
      {"TooManyCitationLines", SourceWithIncident1("[[nonenglish]]\ncitation = [" + Repeat("\"c\",", 5) + "]\n"),
       Moved(3) + ": nonenglish.1.citation: 5 citation lines; the program holds 4"},
  };
}

// Adds nothing to the base class; it exists to give the parameterised test its name and its
// parameter type.
class RejectsBadSource : public ::testing::TestWithParam<BadSource> {};

// Exactly one error is required, so a mistake must not set off further ones, and a case must not
// contain a second mistake. The size is asserted first because the next check indexes the list.
TEST_P(RejectsBadSource, WithOneErrorNamingFileLineAndField) {
  SourceResult r = Read(GetParam().source);
  EXPECT_FALSE(r.dataSet.has_value());
  ASSERT_EQ(r.errors.size(), 1u) << ::testing::PrintToString(r.errors);
  EXPECT_EQ(r.errors[0], GetParam().error);
}

// Names each test after its case instead of its index, so that adding a case in the middle does
// not rename those after it.
INSTANTIATE_TEST_SUITE_P(Classes, RejectsBadSource, ::testing::ValuesIn(BadSources()),
                         [](const auto& param) { return std::string(param.param.name); });

// Only the start of the message is compared, because the rest is not fixed by this test. Searching
// backwards from position 0 can match only at the very start of the string.
TEST(ReadSource, SyntaxErrorNamesItsLine) {
  SourceResult r = Read(SourceWithIncident1("cases = \n"));
  EXPECT_FALSE(r.dataSet.has_value());
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].rfind("test.toml:2: ", 0), 0u) << r.errors[0];
}

TEST(ReadSource, NamesAMissingIncident) {
  std::string source = SourceWithIncident1("");
  std::size_t at = source.find("[incident.7]");
  source.erase(at, source.find("[incident.8]") - at);
  SourceResult r = Read(source);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "test.toml:1: incident.7: missing: every incident needs its table");
}

TEST(ReadSource, ReportsEveryErrorInLineOrder) {
  SourceResult r = Read(SourceWithIncident1("cases = 123456\nage = [\"€\"]\nbogus = 1\n"));
  ASSERT_EQ(r.errors.size(), 3u);
  EXPECT_EQ(r.errors[0].substr(0, 13), "test.toml:2: ");
  EXPECT_EQ(r.errors[1].substr(0, 13), "test.toml:3: ");
  EXPECT_EQ(r.errors[2].substr(0, 13), "test.toml:4: ");
}

// The index entries hold five digits for tox.cdf: eight incidents of 57
// entries (5 + 247 * 57 bytes each) push the ninth block past 99999.
TEST(ReadSource, RejectsBlocksTheIndexCannotReach) {
  testing::Bodies bodies;
  // Index 0 is incident 1, so these fill incidents 1 to 8 with the most toxicities one incident
  // may hold.
  for (std::size_t k = 0; k < 8; ++k) {
    bodies[k] = Repeat("[[incident." + std::to_string(k + 1) + ".toxicity]]\nline = \"x\"\n", 57);
  }
  std::string source = testing::Source(bodies);
  // Incident 9 has no toxicity table of its own, so the error stands at its header. The line is
  // counted because it depends on how much the helper writes before it.
  std::size_t line =
      1 + static_cast<std::size_t>(std::count(
              source.begin(), source.begin() + static_cast<std::ptrdiff_t>(source.find("[incident.9]")), '\n'));
  SourceResult r = Read(source);
  // Incidents 10 to 19 would start beyond the limit too, but only the first block out of reach is
  // reported.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "test.toml:" + std::to_string(line) +
                             ": incident.9.toxicity: its block would start at byte 112672 of tox.cdf, beyond the 5 "
                             "digits of tox.cdx: the incidents before it hold too much");
  // Without the toxicities of incident 8, the ninth block starts at 7 * 14084 + 5 = 98593, and the
  // ten blocks after it add 5 bytes each, so all starts fit five digits.
  bodies[7].clear();
  EXPECT_TRUE(Read(testing::Source(bodies)).dataSet.has_value());
}

// The examples of tools/README.md, taken together with the other incidents,
// are a valid source.
TEST(ReadSource, TheReadmeExamplesAreValid) {
  std::ifstream in(MISADOSE_TOOLS_README);
  std::stringstream text;
  text << in.rdbuf();
  std::string readme = text.str();
  std::string source;
  // Joins the contents of the toml blocks in the order of the document. The 8 skips the opening
  // fence with its line end and the 3 skips the closing fence, so each block must be closed for
  // the search to move on.
  for (std::size_t at = readme.find("```toml\n"); at != std::string::npos; at = readme.find("```toml\n", at)) {
    at += 8;
    std::size_t end = readme.find("```", at);
    source += readme.substr(at, end - at);
    at = end + 3;
  }
  // Stops here if the README could not be read or no longer shows incident 6, since the loop below
  // leaves that incident to the README.
  ASSERT_NE(source.find("[incident.6]"), std::string::npos);
  for (int k = 1; k <= 19; ++k) {
    // A second table for incident 6 would make the source invalid.
    if (k == 6) continue;
    source += "[incident." + std::to_string(k) + "]\n" + testing::Completed("") + testing::Measure(static_cast<std::size_t>(k));
  }
  SourceResult r = Read(source);
  EXPECT_TRUE(r.dataSet.has_value()) << ::testing::PrintToString(r.errors);
}

// The limits tools/README.md gives are the ones the tool keeps.
TEST(ReadSource, TheReadmeGivesTheLimits) {
  std::ifstream in(MISADOSE_TOOLS_README);
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  // Writes a number with commas between groups of three digits. It inserts from the right, so the
  // positions still to come do not shift: 1234567 becomes 1234,567 and then 1,234,567. The loop
  // stops at 3, so 123456 gets no comma in front.
  auto grouped = [](std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
  };
  std::vector<std::uint64_t> figures = {limits::kSourceBytes, limits::kSourceValues, limits::LargestSourceValues(),
                                        limits::LargestDataSetSize(), limits::kSourceNesting};
  // Adds the largest size of each file of the data set, so a new entry in kFileNames needs its
  // figure in the README.
  for (std::string_view name : layout::kFileNames) figures.push_back(limits::LargestFileSize(name));
  for (std::uint64_t n : figures) EXPECT_NE(readme.find(grouped(n)), std::string::npos) << grouped(n);
  // Looked for together with the words before it, so the README must keep this phrase as well as
  // the number.
  EXPECT_NE(readme.find("a data set needs " + std::to_string(limits::kDataSetNesting)), std::string::npos);
}

}  // namespace
}  // namespace misadose::data
