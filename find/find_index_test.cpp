#include "find/find_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "records/layout.h"
#include "tests/support/files_in_memory.h"
#include "text/codepage437.h"
#include "tools/data_set.h"
#include "tools/file_writer.h"

namespace misadose {
namespace {

MemoryFiles SampleFiles() { return testing::FilesInMemory(MISADOSE_SAMPLE_DATA); }

using In = TopicPlace::In;

std::string Cp(std::string_view utf8) { return cp437::FromUtf8(utf8).value(); }

// A small data set with one line of each kind that Find reads, each with a
// word no other line has; incident 6 (nitrogen mustard IV overdose) holds
// the incident's topics.
data::DataSet Fixture() {
  data::DataSet d;
  data::Incident& six = d.incidents[5];
  six.cases.numberOfCases = "12";
  six.cases.pairs[layout::cases::kDose] = {"40 (demo)", "range 10-80 (demo)"};
  six.cases.comments = {"Comment on the ostrander series, demonstration only."};
  six.toxicities = {{"Pelicanosis, demonstration", "  second line of the entry", ""}};
  six.indications = {{"Quillwort indication", {{{"Therapy with barnacle, demonstration", "  detail", ""}}}}};
  six.measures = {{"Measure of tamarind", "When the gannet flies",
                   {"First line of the text.", "  The capybara line, demonstration only.", "Last line."}}};
  d.incidents[0].measures = {{"Measure one", "When one", {"A line of incident 1 about the capybara too."}}};
  d.references = {"1. " + Cp("Müller") + " A. A demonstration reference.", "   Journal of Placeholders 1990."};
  data::NonEnglishReference ref;
  ref.citation = {"Zebulon B. Eine Demonstration.", "Zeitschrift 1991.", "", ""};
  ref.abstract = {"An abstract about the wombat, demonstration only."};
  d.nonEnglish = {ref};
  return d;
}

void Put(MemoryFiles& files, const data::DataSet& d) {
  for (const data::FileImage& f : data::BuildFiles(d)) files.Put(f.name, f.bytes);
}

std::vector<int> Matches(const FindIndex& index, std::string_view query) {
  return index.Matching(LineQuery(Cp(query)));
}

TEST(FindIndex, TheNamesOfTheMainMenuLeadToTheirIncidents) {
  const FindIndex index;
  struct Case {
    std::string_view query;
    FindEntry::Kind kind;
    std::vector<int> incidents;  // in the order listed
  };
  using K = FindEntry::Kind;
  const Case cases[] = {
      {"chlorambucil", K::kAgent, {5, 4}},           // under one class, for two kinds
      {"CHLORAMBUCIL", K::kAgent, {5, 4}},
      {"etoposide", K::kAgent, {17, 18, 19}},        // indented under "prototype for:"
      {"vincristine", K::kAgent, {12, 13}},
      {"adjunct", K::kAgent, {15, 16}},              // once for cyclosporin's one incident
      {"cyclosporin", K::kClass, {15}},              // five kinds, one incident
      {"nitrogen mustards", K::kClass, {5, 6, 4}},   // in the order of its submenu
      {"intrathecal injection", K::kKind, {10, 13}},
      {"injection intrathecal", K::kKind, {10, 13}},  // the words in any order
  };
  for (const Case& c : cases) {
    std::vector<int> incidents;
    for (int i : Matches(index, c.query)) {
      EXPECT_EQ(index.Entry(i).kind, c.kind) << c.query;
      incidents.push_back(index.Entry(i).incident);
    }
    EXPECT_EQ(incidents, c.incidents) << c.query;
  }
  EXPECT_TRUE(Matches(index, "prototype").empty()) << "a heading of the agents window is no name";
  // What a name leads to is a line of the main menu and of its submenu.
  const std::vector<int> mitox = Matches(index, "mitoxantrone");
  ASSERT_EQ(mitox.size(), 1u);
  const FindEntry& e = index.Entry(mitox[0]);
  const DrugClass& c = DrugClasses()[static_cast<std::size_t>(e.drugClass)];
  EXPECT_EQ(c.name, "anthracyclines");
  EXPECT_EQ(c.offers[static_cast<std::size_t>(e.offer)].incident, 11);
  EXPECT_EQ(index.Text(mitox[0]), "mitoxantrone");
}

TEST(FindIndex, EveryLineOfEveryTopicIsFoundWhereItStands) {
  MemoryFiles files;
  Put(files, Fixture());
  const FindIndex index(files);
  struct Case {
    std::string_view query;
    int incident;
    Topic topic;
    TopicPlace place;
    std::string_view text;
  };
  const Case cases[] = {
      {"ostrander", 6, Topic::kCases, {In::kComments, 0, 0}, "Comment on the ostrander series, demonstration only."},
      {"range 10-80", 6, Topic::kCases, {In::kLines, 0, 6}, ""},
      {"pelicanosis", 6, Topic::kToxicities, {In::kLines, 0, 0}, "Pelicanosis, demonstration"},
      {"second line of the entry", 6, Topic::kToxicities, {In::kLines, 0, 1}, "second line of the entry"},
      {"quillwort", 6, Topic::kInterventions, {In::kIndication, 0, 0}, "Quillwort indication"},
      {"barnacle", 6, Topic::kInterventions, {In::kTherapy, 0, 0}, "Therapy with barnacle, demonstration"},
      {"tamarind", 6, Topic::kManagement, {In::kMenu, 0, 0}, "Measure of tamarind"},
      {"gannet", 6, Topic::kManagement, {In::kMenu, 0, 1}, "When the gannet flies"},
      {"last line.", 6, Topic::kManagement, {In::kSection, 1, 2}, "Last line."},
      {"muller", 0, Topic::kReferences, {In::kLines, 0, 0}, ""},
      {"zebulon", 0, Topic::kNonEnglish, {In::kCitation, 0, 0}, "Zebulon B. Eine Demonstration."},
      {"zeitschrift", 0, Topic::kNonEnglish, {In::kCitation, 0, 1}, "Zeitschrift 1991."},
      {"wombat", 0, Topic::kNonEnglish, {In::kAbstract, 0, 0}, "An abstract about the wombat, demonstration only."},
  };
  for (const Case& c : cases) {
    const std::vector<int> found = Matches(index, c.query);
    ASSERT_EQ(found.size(), 1u) << c.query;
    const FindEntry& e = index.Entry(found[0]);
    EXPECT_EQ(e.kind, FindEntry::Kind::kText) << c.query;
    EXPECT_EQ(e.incident, c.incident) << c.query;
    EXPECT_EQ(e.topic, c.topic) << c.query;
    EXPECT_EQ(e.place, c.place) << c.query;
    if (!c.text.empty()) {
      EXPECT_EQ(index.Text(found[0]), c.text) << c.query;
    }
  }
  // A word in two incidents: both, in the order of the main menu.
  std::vector<int> incidents;
  for (int i : Matches(index, "capybara")) incidents.push_back(index.Entry(i).incident);
  EXPECT_EQ(incidents, (std::vector<int>{1, 6}));
  // Every line is kept without its padding, and folded byte for byte.
  for (int i = 0; i < index.Size(); ++i) {
    ASSERT_EQ(index.Folded(i).size(), index.Text(i).size()) << index.Text(i);
    EXPECT_FALSE(index.Text(i).empty());
    EXPECT_NE(index.Text(i).front(), ' ');
    EXPECT_NE(index.Text(i).back(), ' ');
  }
}

// The case window's labels are the same for every incident: a query finds
// the values, never "Dose (mean/mg):" nineteen times.
TEST(FindIndex, TheLabelsOfTheCaseWindowAreNotFound) {
  MemoryFiles files;
  Put(files, Fixture());
  const FindIndex index(files);
  for (std::string_view label : {"dose", "mean", "number of cases", "time to death", "weight"}) {
    for (int i : Matches(index, label)) {
      EXPECT_TRUE(index.Entry(i).IsName() || index.Entry(i).topic != Topic::kCases) << label << ": " << index.Text(i);
    }
  }
  const std::vector<int> value = Matches(index, "40 (demo)");
  ASSERT_EQ(value.size(), 1u);
  EXPECT_EQ(index.Entry(value[0]).place, (TopicPlace{In::kLines, 0, 5}));
  EXPECT_TRUE(index.Text(value[0]).starts_with("Dose (mean/mg): 40 (demo)")) << "shown with its label";
  EXPECT_TRUE(Matches(index, "(mean/mg): 40").empty()) << "no match runs from a label into its value";
}

// A file that cannot be opened gives no line; the others still do.
TEST(FindIndex, AMissingFileGivesNoMatchesFromIt) {
  MemoryFiles files;
  Put(files, Fixture());
  files.Remove(layout::manage::kIndex.dataName);
  files.Remove(layout::nonrefs::kFile);
  const FindIndex index(files);
  EXPECT_TRUE(Matches(index, "tamarind").empty());
  EXPECT_TRUE(Matches(index, "wombat").empty());
  EXPECT_EQ(Matches(index, "pelicanosis").size(), 1u);
  EXPECT_EQ(Matches(index, "muller").size(), 1u);
  const MemoryFiles none;
  const FindIndex names(none);
  EXPECT_EQ(names.Size(), FindIndex().Size()) << "without files, the names alone";
}

// Damaged files give what the readers make of them, and never more than
// the readers' limits allow; nothing reads outside them (the sanitizer
// build watches).
TEST(FindIndex, DamagedFilesAreReadWithinTheReadersLimits) {
  MemoryFiles sample;
  Put(sample, Fixture());
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    MemoryFiles files;
    for (std::string_view name : layout::kFileNames) {
      std::unique_ptr<DataFile> f = sample.Open(name);
      std::string bytes(20000, '\0');
      bytes.resize(f->ReadAt(0, bytes));
      for (int k = 0; k < 40 && !bytes.empty(); ++k) {
        bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng)] =
            static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
      }
      if (round % 3 == 1) bytes.resize(bytes.size() / 2);
      files.Put(name, bytes);
    }
    const FindIndex index(files);
    EXPECT_LE(index.Size(), FindIndex().Size() + 19 * (16 + 6 + 230 + 50 + 500 + 18 + 9 * 200) + 190 + 38 * 54);
    for (int i = 0; i < index.Size(); ++i) ASSERT_EQ(index.Folded(i).size(), index.Text(i).size());
    for (std::string_view q : {"e", "de", "x y", "demonstration"}) Matches(index, q);
  }
}

// The sample data set, as the program reads it.
TEST(FindSearch, NamesComeFirstThenLinesWhereEveryWordBeginsAWord) {
  MemoryFiles files;
  data::DataSet d = Fixture();
  d.incidents[2].measures = {{"Camelid measure", "", {"The melphalan line, demonstration only."}}};
  Put(files, d);
  const FindIndex index(files);
  FindSearch search(index);
  search.Set("mel");
  std::vector<std::string_view> texts;
  for (int i : search.Results()) texts.push_back(index.Text(i));
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "melphalan") << "the agent of the main menu";
  EXPECT_EQ(texts[1], "The melphalan line, demonstration only.");
  EXPECT_EQ(texts[2], "Camelid measure") << "inside a word: last";
  search.Set("");
  EXPECT_TRUE(search.Results().empty()) << "an empty query shows nothing";
}

// Narrowing the matches of the query before gives what a search through
// everything gives, key after key, Backspace included.
TEST(FindSearch, TypingNarrowsAsASearchThroughEverythingWould) {
  const MemoryFiles files = SampleFiles();
  const FindIndex index(files);
  ASSERT_GT(index.Size(), 1000) << "the sample data read";
  FindSearch typed(index);
  const std::string_view typing[] = {"p",      "pl",        "pla",  "plac",  "place", "placeholder",
                                     "placeholder ", "placeholder m", "placeholder me", "placeholder m",
                                     "placeholder", "d", "de", "demo (", "line 1", "line 12 of"};
  for (std::string_view q : typing) {
    typed.Set(q);
    FindSearch fresh(index);
    fresh.Set(q);
    EXPECT_EQ(std::vector<int>(typed.Results().begin(), typed.Results().end()),
              std::vector<int>(fresh.Results().begin(), fresh.Results().end()))
        << q;
  }
  typed.Set("placeholder m");
  EXPECT_FALSE(typed.Results().empty());
  typed.Set("zzzz no such word");
  EXPECT_TRUE(typed.Results().empty());
}

}  // namespace
}  // namespace misadose
