// The sample data set exists to show every screen's features, and must
// never pass for clinical guidance or real literature.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "tools/source_reader.h"

namespace misadose::data {
namespace {

// Parses the sample afresh for each test and keeps two views of it: the data set, and the raw
// text, since the parser drops the TOML comments that one test looks for.
class Sample : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(MISADOSE_SAMPLE_SOURCE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    source = text.str();
    SourceResult r = ReadSource(source, "sample.toml");
    // A fatal failure in SetUp keeps the test body from running, so the tests use the data set
    // without asking whether it was read.
    ASSERT_TRUE(r.dataSet.has_value()) << r.errors[0];
    d = *r.dataSet;
  }

  // Lines of the toxicity list as the topic builds it.
  static std::size_t ToxListLines(const Incident& i) {
    // Two fixed lines, then for each entry its first line, an empty line and those of its two text
    // lines that are not blank. Three entries with both texts give 2 + 3 * 4 = 14.
    std::size_t lines = 2;
    auto shown = [](const std::string& text) { return text.find_first_not_of(' ') != std::string::npos ? 1u : 0u; };
    for (const ToxicityEntry& e : i.toxicities) lines += 2 + shown(e.second) + shown(e.third);
    return lines;
  }

  template <typename Pred>
  bool AnyIncident(Pred pred) const {
    return std::any_of(d.incidents.begin(), d.incidents.end(), pred);
  }
  template <typename Pred>
  bool AnyIndication(Pred pred) const {
    // Looks through the indications of every incident and stops at the first that fits; an
    // incident without any counts as no match.
    return AnyIncident(
        [&](const Incident& i) { return std::any_of(i.indications.begin(), i.indications.end(), pred); });
  }
  template <typename Pred>
  bool AnyMeasure(Pred pred) const {
    return AnyIncident([&](const Incident& i) { return std::any_of(i.measures.begin(), i.measures.end(), pred); });
  }

  std::string source;
  DataSet d;
};

TEST_F(Sample, ToxicityListsThatScrollAndThatDoNot) {
  EXPECT_TRUE(AnyIncident([](const Incident& i) { return ToxListLines(i) > 14; }));
  // Lists of exactly 14 and exactly 15 lines stand on either side of the boundary, where an error
  // of one line would show.
  EXPECT_TRUE(AnyIncident([](const Incident& i) { return ToxListLines(i) == 14; }));
  EXPECT_TRUE(AnyIncident([](const Incident& i) { return ToxListLines(i) == 15; }));
  EXPECT_TRUE(AnyIncident([](const Incident& i) { return i.toxicities.empty(); }));
  // An entry whose second line is blank shows its third line under its first.
  EXPECT_TRUE(AnyIncident([](const Incident& i) {
    return std::any_of(i.toxicities.begin(), i.toxicities.end(),
                       [](const ToxicityEntry& e) { return e.second.empty() && !e.third.empty(); });
  }));
}

TEST_F(Sample, IndicationsOfEveryShape) {
  EXPECT_TRUE(AnyIncident([](const Incident& i) { return i.indications.size() >= 3; }));
  EXPECT_TRUE(AnyIncident([](const Incident& i) { return i.indications.size() == 1; }));
  EXPECT_TRUE(AnyIncident([](const Incident& i) { return i.indications.empty(); }));
  // A therapy takes four lines in the chart, its three and an empty one: four therapies make 16
  // lines and three make 12.
  EXPECT_TRUE(AnyIndication([](const Indication& i) { return i.therapies.size() >= 4; }));  // more than 12 lines
  EXPECT_TRUE(AnyIndication([](const Indication& i) { return i.therapies.size() == 3; }));  // exactly 12
  // Names are held in code page 437, one byte a character, so size() counts characters.
  EXPECT_TRUE(AnyIndication([](const Indication& i) { return i.name.size() > 37; }));
}

TEST_F(Sample, ManagementMenusAndSections) {
  EXPECT_TRUE(AnyIncident([](const Incident& i) { return i.measures.size() >= 3; }));
  // The reader refuses more measures than this limit, so equality means a full menu.
  EXPECT_TRUE(AnyIncident([](const Incident& i) { return i.measures.size() == limits::kMeasures; }));
  EXPECT_TRUE(AnyMeasure([](const Measure& m) { return m.text.size() == 12; }));
  EXPECT_TRUE(AnyMeasure([](const Measure& m) { return m.text.size() > 12; }));
}

TEST_F(Sample, CaseCommentsOfOneToSixLinesEachSayingItIsDemonstrationData) {
  for (const Incident& i : d.incidents) {
    // Fatal, because the next line reads the first comment.
    ASSERT_GE(i.cases.comments.size(), 1u);
    EXPECT_EQ(i.cases.comments[0], "Demonstration data only: not clinical guidance.");
  }
  EXPECT_TRUE(AnyIncident([](const Incident& i) { return i.cases.comments.size() == 6; }));
  EXPECT_TRUE(AnyIncident([](const Incident& i) { return i.cases.comments.size() == 1; }));
  // The source says so beside every incident too.
  for (std::size_t k = 1; k <= d.incidents.size(); ++k) {
    // The closing bracket keeps incident 1 from matching "[incident.10]" or
    // "[[incident.1.toxicity]]".
    std::string header = "[incident." + std::to_string(k) + "]";
    std::size_t at = source.find(header);
    ASSERT_NE(at, std::string::npos) << header;
    // The end of the line after the header. With the header's line end at offset 12 and the next
    // at 62, the text compared is the 49 characters from offset 13.
    std::size_t next = source.find('\n', source.find('\n', at) + 1);
    EXPECT_EQ(source.substr(source.find('\n', at) + 1, next - source.find('\n', at) - 1),
              "# Demonstration data only: not clinical guidance.")
        << header;
  }
}

// The "cases (fatalities)" of every toxicity and therapy are counted among
// the incident's own cases and deaths, and a therapy's timeline marks a
// fatality ("√") exactly when it counts one.
TEST_F(Sample, CountsStayWithinTheIncidentsCasesAndDeaths) {
  // The number right before the first parenthesis, and the one inside it. "Day 3 nausea 12 (2)"
  // gives 12 and 2; "Nausea (mild) 3 (1)" gives no match, as nothing before the count may hold a
  // parenthesis.
  static const std::regex kCount(R"(^[^(]*?(\d+) \((\d+)\))");
  // The lines are code page 437, where the mark is this single byte; the cast makes it compare
  // equal where char is signed.
  const char fatalityMark = static_cast<char>(0xFB);
  for (std::size_t k = 0; k < d.incidents.size(); ++k) {
    const Incident& i = d.incidents[k];
    // std::stoi skips the blanks that right-align a number, but throws on text without digits,
    // which fails the test.
    const int cases = std::stoi(i.cases.numberOfCases), deaths = std::stoi(i.cases.numberOfDeaths);
    auto within = [&](const std::string& line) {
      std::smatch m;
      if (!std::regex_search(line, m, kCount)) return ::testing::AssertionFailure() << "no count in: " << line;
      const int n = std::stoi(m[1]), fatal = std::stoi(m[2]);
      // In an incident of 5 cases and 2 deaths, "3 (1)" passes, "3 (4)" has more deaths than
      // cases, and "4 (3)" has more deaths than the incident.
      if (n > cases || fatal > n || fatal > deaths) {
        return ::testing::AssertionFailure() << n << " (" << fatal << ") in an incident of " << cases
                                             << " cases and " << deaths << " deaths: " << line;
      }
      return ::testing::AssertionSuccess();
    };
    for (const ToxicityEntry& e : i.toxicities) EXPECT_TRUE(within(e.first)) << "incident " << k + 1;
    for (const Indication& ind : i.indications) {
      for (const Therapy& th : ind.therapies) {
        const std::string& line = th.lines[0];
        EXPECT_TRUE(within(line)) << "incident " << k + 1;
        std::smatch m;
        // A line without a count was already reported by the check above, so it is passed over
        // here.
        if (std::regex_search(line, m, kCount)) {
          // Comparing two truth values catches both a mark without a death and a death without a
          // mark.
          EXPECT_EQ(line.find(fatalityMark) != std::string::npos, std::stoi(m[2]) > 0)
              << "incident " << k + 1 << ": " << line;
        }
      }
    }
  }
}

TEST_F(Sample, ReferencesAreAllFictitious) {
  // The reference screen scrolls no further than line 190: the list ends
  // there with its closing line, and nothing lies beyond what it shows.
  constexpr std::size_t kLastShownLine = 190;
  // Fatal, so that the list is known not to be empty when its last line is read.
  ASSERT_EQ(d.references.size(), kLastShownLine);
  EXPECT_NE(d.references.back().find("End of the demonstration references"), std::string::npos);
  std::size_t cited =
      static_cast<std::size_t>(std::count_if(d.references.begin(), d.references.end(), [](const std::string& l) {
        return l.find("Demonstration reference") != std::string::npos;
      }));
  EXPECT_GE(cited, 60u);
  ASSERT_EQ(d.nonEnglish.size(), limits::kNonEnglishReferences);
  for (const NonEnglishReference& r : d.nonEnglish) {
    // The first citation line is there even when the source gives none; it is then blank and fails
    // this check.
    EXPECT_NE(r.citation[0].find("Demonstration reference"), std::string::npos) << r.citation[0];
    // An abstract is a list that may be empty, so its first line is read only after this test.
    if (!r.abstract.empty()) {
      EXPECT_NE(r.abstract[0].find("Demonstration abstract"), std::string::npos);
    }
  }
}

TEST_F(Sample, AbstractsOfNoneSevenAndMoreLines) {
  auto any = [&](auto pred) { return std::any_of(d.nonEnglish.begin(), d.nonEnglish.end(), pred); };
  EXPECT_TRUE(any([](const NonEnglishReference& r) { return r.abstract.empty(); }));
  EXPECT_TRUE(any([](const NonEnglishReference& r) { return r.abstract.size() == 7; }));
  EXPECT_TRUE(any([](const NonEnglishReference& r) { return r.abstract.size() > 7; }));
  EXPECT_GT(d.nonEnglish[0].abstract.size(), 7u);  // the first one the screen opens on
}

}  // namespace
}  // namespace misadose::data
