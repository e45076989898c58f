#include "find/find_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "find/line_index.h"
#include "records/catalogue.h"
#include "records/layout.h"
#include "tests/support/files_in_memory.h"
#include "text/codepage437.h"
#include "text/search.h"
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

// The matches that hold every word in the entry itself, not in its context.
std::vector<int> InTheEntry(const FindIndex& index, std::string_view query) {
  std::vector<int> out;
  for (const FindIndex::Match& m : index.Ranked(LineQuery(Cp(query)))) {
    if (LineRank::ContextOnly(m.rank) == 0) out.push_back(m.line);
  }
  return out;
}

// The texts of the matches of a query, best first.
std::vector<std::string> Shown(const FindIndex& index, std::string_view query) {
  FindSearch search(index);
  search.Set(Cp(query));
  std::vector<std::string> texts;
  for (int i : search.Results()) texts.emplace_back(index.Text(i));
  return texts;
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
    for (int i : InTheEntry(index, c.query)) {
      EXPECT_EQ(index.Entry(i).kind, c.kind) << c.query;
      incidents.push_back(index.Entry(i).incident);
    }
    EXPECT_EQ(incidents, c.incidents) << c.query;
  }
  EXPECT_TRUE(InTheEntry(index, "prototype").empty()) << "a heading of the agents window is no name";
  // What a name leads to is a line of the main menu and of its submenu.
  const std::vector<int> mitox = InTheEntry(index, "mitoxantrone");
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

// The case window's lines are found as the window shows them, each label
// with its value: "dose 40" finds the line of the dose.
TEST(FindIndex, TheCaseWindowIsFoundLabelWithValue) {
  MemoryFiles files;
  Put(files, Fixture());
  const FindIndex index(files);
  for (std::string_view query : {"dose 40", "(mean/mg): 40", "DOSE (MEAN/MG): 40"}) {
    const std::vector<int> found = InTheEntry(index, query);
    ASSERT_EQ(found.size(), 1u) << query;
    EXPECT_EQ(index.Entry(found[0]).place, (TopicPlace{In::kLines, 0, 5})) << query;
    EXPECT_TRUE(index.Text(found[0]).starts_with("Dose (mean/mg): 40 (demo)")) << query;
  }
  const std::vector<std::string> texts = Shown(index, "dose 40");
  ASSERT_FALSE(texts.empty());
  EXPECT_TRUE(texts[0].starts_with("Dose (mean/mg): 40")) << "the line holding both words leads";
  EXPECT_FALSE(InTheEntry(index, "weight").empty()) << "a label alone finds its lines";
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

// Matches with more of the words in the line itself lead; then names;
// then whole words before the starts of words before the insides of words,
// and a line that begins with a word before one that holds it further on.
TEST(FindSearch, TheRankingPutsTheLineThatIsAboutTheQueryFirst) {
  MemoryFiles files;
  data::DataSet d = Fixture();
  d.incidents[2].measures = {{"Camelid measure", "", {"The melphalan line, demonstration only."}}};
  d.incidents[0].toxicities = {{"Seizure, placeholder entry", "  a second line", ""}};
  d.incidents[12].toxicities = {{"Vincristine intrathecal placeholder", "", ""}};
  d.references = {"62. Placeholder A. Demonstration. 1982;62:62-63", "63. " + Cp("Müller") + " G. Demonstration.",
                  "64. Sixty-three B. Demonstration 1963."};
  Put(files, d);
  const FindIndex index(files);
  struct Case {
    std::string_view query;
    std::vector<std::string> first;  // the first matches, in order
    std::string_view why;
  };
  const Case cases[] = {
      {"mel", {"melphalan", "The melphalan line, demonstration only.", "Camelid measure"},
       "the agent, a word start, inside a word"},
      {"63", {"63. M\x81ller G. Demonstration.", "62. Placeholder A. Demonstration. 1982;62:62-63"},
       "the line that begins with the number first; never \"1963\""},
      {"vincristine intrathecal", {"Vincristine intrathecal placeholder", "vincristine"},
       "both words in a line, then the agent under the intrathecal title"},
      {"methotrexate seizure", {"Seizure, placeholder entry"}, "the incident's title holds the drug"},
      {"seizure methotrexate", {"Seizure, placeholder entry"}, "in any order"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> texts = Shown(index, c.query);
    ASSERT_GE(texts.size(), c.first.size()) << c.query;
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + static_cast<long>(c.first.size())), c.first)
        << c.query << ": " << c.why;
  }
  EXPECT_EQ(Shown(index, "63").size(), 2u) << "a number inside a longer one is no match of two digits";
  EXPECT_TRUE(Shown(index, "").empty()) << "an empty query shows nothing";
}

// Words of one or two letters match at the start of a word; IT, IV, IM, SC
// and PO also find the route they stand for.
TEST(FindSearch, ShortWordsMatchAtWordStartsAndRoutesByTheirAbbreviations) {
  const FindIndex index;
  struct Case {
    std::string_view query;
    std::string_view holds;    // a match that must be there
    std::string_view notHeld;  // a name that must not
  };
  const Case cases[] = {
      {"it", "intrathecal overdose", "nitrogen mustards"},
      {"IT", "intrathecal injection", "antimetabolites"},
      {"iv", "IV overdose", "vinca alkaloids"},
      {"po", "oral poisoning", "platinum compounds"},  // not inside "compounds"
      {"po", "podophyllin", "nitrogen mustards"},
      {"ni", "nitrogen mustards", "vinca alkaloids"},
      {"tr", "intrathecal overdose", "methotrexate"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> texts = Shown(index, c.query);
    const std::vector<int> own = InTheEntry(index, c.query);
    std::vector<std::string> ownTexts;
    for (int i : own) ownTexts.emplace_back(index.Text(i));
    const auto has = [](const std::vector<std::string>& v, std::string_view t) {
      return std::find(v.begin(), v.end(), t) != v.end();
    };
    if (c.query == "tr") {
      EXPECT_TRUE(ownTexts.empty()) << "\"tr\" begins no word of a name";
      continue;
    }
    EXPECT_TRUE(has(ownTexts, c.holds)) << c.query << " finds " << c.holds;
    EXPECT_FALSE(has(ownTexts, c.notHeld)) << c.query << " does not find " << c.notHeld;
  }
}

// The index finds a line where the query's own rules (which the report's
// choice by title uses too) say the line's text holds every word, and
// ranks each word as those rules place it: the vocabulary's answers and a
// look at the text agree.
TEST(FindSearch, TheIndexMatchesAsTheQueryItselfMatchesAText) {
  std::vector<std::string> texts;
  for (int k = 1; k <= kIncidentCount; ++k) texts.emplace_back(IncidentTitle(k));
  for (std::string_view t : {"given intrathecally, twice", "1982;62:62-63.", "63. Demo G, a placeholder 1963.",
                             "Dose (mean/mg): 10 (demo)", "6-mercaptopurine", "discontinued; nonsc", "IT  IV PO"}) {
    texts.emplace_back(t);
  }
  LineIndex index;
  for (const std::string& t : texts) ASSERT_TRUE(index.AddLine(t, -1, false));
  index.Seal();
  const std::string_view queries[] = {"it",    "IT vinca",  "po",     "iv",      "im",       "sc",      "og",
                                      "in",    "mustard in", "63",    "62-63",   "2-6",      "(demo)",  "dose 10",
                                      "mer",   "6",          "nitro", "oral po", "analog iv", "1963",   "mg): 1",
                                      "twice", "it iv po",   "thecal"};
  for (std::string_view q : queries) {
    const LineQuery query{Cp(q)};
    std::vector<int> expected;
    std::vector<int> quality;
    for (int i = 0; i < index.Size(); ++i) {
      if (!query.Matches(index.Folded(i))) continue;
      expected.push_back(i);
      int sum = 0;
      for (const std::string& w : query.Words()) sum += search::WordQuality(index.Folded(i), w);
      quality.push_back(sum);
    }
    std::vector<int> found, foundQuality;
    for (const LineIndex::Match& m : index.Find(query)) {
      found.push_back(m.line);
      foundQuality.push_back(LineRank::Quality(m.rank));
    }
    EXPECT_EQ(found, expected) << q;
    EXPECT_EQ(foundQuality, quality) << q;
  }
}

// When nothing matches the query as typed, each word nothing holds gives
// way to the nearest word of the vocabulary; never when something matches.
TEST(FindSearch, NearWordsStandInForWordsNothingHolds) {
  MemoryFiles files;
  data::DataSet d = Fixture();
  d.incidents[0].toxicities = {{"Seizure, placeholder entry", "", ""}};
  Put(files, d);
  const FindIndex index(files);
  struct Case {
    std::string_view typed;
    std::string_view shown;  // empty: the query typed, with what it matches
  };
  const Case cases[] = {
      {"metotrexate", "methotrexate"},        // one letter left out
      {"etopside", "etoposide"},
      {"cyclosporine", "cyclosporin"},        // one too many
      {"cisplatinum", "cisplatin"},           // two edits in a long word
      {"metotrexate seizre", "methotrexate seizure"},
      {"seizure metotrexate", "seizure methotrexate"},
      {"pelcianosis", "pelicanosis"},         // two letters swapped, in a line's word
      {"methotrexate", ""},                   // a match: no replacement
      {"zyqxw", ""},                          // no word that near
      {"vibcq", ""},                          // two edits in a short word are too many
      {"cisplatinumxx", ""},                  // three edits
  };
  for (const Case& c : cases) {
    FindSearch search(index);
    search.Set(Cp(c.typed));
    if (c.shown.empty()) {
      EXPECT_TRUE(search.Typed()) << c.typed;
      EXPECT_TRUE(search.Replacement().empty()) << c.typed;
      continue;
    }
    EXPECT_FALSE(search.Typed()) << c.typed;
    EXPECT_EQ(search.Replacement(), c.shown) << c.typed;
    EXPECT_FALSE(search.Results().empty()) << c.typed;
  }
}

// The distance itself, with its limit.
TEST(EditDistance, CountsInsertionsDeletionsChangesAndSwaps) {
  struct Case {
    std::string_view a, b;
    int limit, distance;
  };
  const Case cases[] = {
      {"etoposide", "etoposide", 2, 0}, {"etopside", "etoposide", 2, 1}, {"etopsoide", "etoposide", 2, 1},
      {"cisplatinum", "cisplatin", 2, 2}, {"abc", "xyz", 1, 2}, {"ab", "ba", 1, 1}, {"", "abc", 5, 3},
      {"ca", "abc", 3, 3},  // no substring is edited twice
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditDistance(c.a, c.b, c.limit), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(EditDistance(c.b, c.a, c.limit), c.distance) << c.b << " / " << c.a;
  }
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
                                     "placeholder", "d", "de", "demo (", "line 1", "line 12 of",
                                     "i", "it", "ite", "it m", "it me", "metho", "methotrexate in",
                                     "62-", "62-6", "(d", "(de", "po", "pos"};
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

namespace misadose {
namespace {

// What the queries clinicians write find on the sample, as one table: the
// line said in place of the count (none: the query typed matched), the
// first match (its kind, incident and topic), and every incident the
// matches must lead to, or none they may.
TEST(FindSearch, WhatCliniciansWriteFindsWhatTheyMean) {
  const MemoryFiles files = testing::FilesInMemory(MISADOSE_SAMPLE_DATA);
  const FindIndex index(files);
  using K = FindEntry::Kind;
  struct Case {
    std::string_view query;
    std::string_view said;  // the start of Said()
    K kind;
    int incident;
    Topic topic;
    std::vector<int> only;  // the incidents every match leads to; empty: any
  };
  const Case cases[] = {
      // Topic words reach the topic of the incidents the other words name.
      {"vincristine management", "", K::kTopic, 12, Topic::kManagement, {}},
      {"vincristine it management", "", K::kTopic, 13, Topic::kManagement, {13}},
      {"melphalan toxicities", "", K::kTopic, 6, Topic::kToxicities, {6}},
      {"what to do vincristine it", "", K::kTopic, 13, Topic::kManagement, {13}},
      {"cisplatin treatment", "", K::kTopic, 7, Topic::kManagement, {7}},
      {"cisplatin complications", "", K::kTopic, 7, Topic::kToxicities, {7}},
      {"cisplatin therapy", "", K::kTopic, 7, Topic::kInterventions, {}},
      {"cisplatin cases", "", K::kTopic, 7, Topic::kCases, {}},
      {"cisplatin refs", "", K::kTopic, 7, Topic::kReferences, {}},
      {"cisplatin foreign", "", K::kTopic, 7, Topic::kNonEnglish, {}},
      // Punctuation and routes written out.
      {"vincristine,", "", K::kAgent, 12, Topic::kCases, {12, 13}},
      {"melphalan (iv)", "", K::kAgent, 6, Topic::kCases, {6}},
      {"melphalan/iv", "", K::kAgent, 6, Topic::kCases, {6}},
      {"nitrogen-mustard", "", K::kClass, 5, Topic::kCases, {}},
      {"i.v. vinca", "", K::kClass, 12, Topic::kCases, {12}},
      {"intravenous dactinomycin", "", K::kClass, 3, Topic::kCases, {3}},
      {"methotrexate swallowed", "", K::kClass, 2, Topic::kCases, {2}},
      {"methotrexate by mouth", "", K::kClass, 2, Topic::kCases, {2}},
      {"spinal vincristine", "", K::kAgent, 13, Topic::kCases, {13}},
      // Abbreviations, like names.
      {"mtx it", "", K::kClass, 1, Topic::kCases, {1}},
      {"6-mp", "", K::kAgent, 14, Topic::kCases, {}},
      {"vcr", "", K::kAgent, 12, Topic::kCases, {}},
      {"ara c", "", K::kAgent, 8, Topic::kCases, {}},
      {"vp-16", "", K::kAgent, 17, Topic::kCases, {}},
      {"dnr", "", K::kAgent, 10, Topic::kCases, {}},
      // A drug with a route its incidents lack.
      {"vinblastine it", "vinblastine has no intrathecal incident; showing vinca alkaloids \xc4 intrathecal", K::kClass,
       13, Topic::kCases, {13}},
      {"vinblastine it management", "vinblastine has no intrathecal incident", K::kTopic, 13, Topic::kManagement, {13}},
      {"methotrexate iv", "methotrexate has no intravenous incident; showing methotrexate", K::kClass, 1,
       Topic::kCases, {1, 2}},
      // The best partial match, never when every word matches.
      {"melphalan overdose iv child", "no match for every word; showing matches without \"child\"", K::kAgent, 6,
       Topic::kCases, {6}},
      {"melphalan overdose iv", "", K::kAgent, 6, Topic::kCases, {6}},
  };
  for (const Case& c : cases) {
    FindSearch search(index);
    search.Set(Cp(c.query));
    ASSERT_FALSE(search.Results().empty()) << c.query;
    EXPECT_TRUE(search.Said().starts_with(c.said)) << c.query << ": " << search.Said();
    EXPECT_EQ(c.said.empty(), search.Said().empty()) << c.query << ": " << search.Said();
    const FindEntry& first = index.Entry(search.Results().front());
    EXPECT_EQ(first.kind, c.kind) << c.query << ": " << index.Text(search.Results().front());
    EXPECT_EQ(first.incident, c.incident) << c.query;
    if (c.kind == K::kTopic) {
      EXPECT_EQ(first.topic, c.topic) << c.query;
    }
    for (int i : search.Results()) {
      const int incident = index.Entry(i).incident;
      if (!c.only.empty() && incident != 0) {
        EXPECT_NE(std::find(c.only.begin(), c.only.end(), incident), c.only.end())
            << c.query << ": " << index.Text(i) << " of incident " << incident;
      }
    }
  }
}

// An abbreviation of two drugs shows both and says so; one of a drug the
// catalogue lists by its class shows the class and says so; a query
// whose only other word is short, and could be a drug's abbreviation Find
// does not know, is no partial match.
TEST(FindSearch, AbbreviationsSayWhatTheyStandForAndShortWordsAreNeverDropped) {
  const MemoryFiles files = testing::FilesInMemory(MISADOSE_SAMPLE_DATA);
  const FindIndex index(files);
  FindSearch search(index);
  search.Set("aza");
  std::vector<int> incidents;
  for (int i : search.Results()) incidents.push_back(index.Entry(i).incident);
  EXPECT_NE(std::find(incidents.begin(), incidents.end(), 9), incidents.end()) << "azacytidine";
  EXPECT_NE(std::find(incidents.begin(), incidents.end(), 14), incidents.end()) << "the purine analogs";
  EXPECT_NE(search.Warning().find("may mean"), std::string::npos) << search.Warning();
  search.Set("5-FU");
  ASSERT_FALSE(search.Results().empty());
  EXPECT_EQ(index.Text(search.Results().front()), "pyrimidine analogs");
  EXPECT_NE(search.Warning().find("fluorouracil"), std::string::npos) << search.Warning();
  search.Set("cyclophosphamide");
  ASSERT_FALSE(search.Results().empty());
  EXPECT_EQ(index.Text(search.Results().front()), "nitrogen mustards");
  EXPECT_EQ(search.Warning(), "\"cyclophosphamide\" is listed under its class: nitrogen mustards");
  for (std::string_view q : {"vc it", "bl iv", "xq oral"}) {
    search.Set(q);
    EXPECT_TRUE(search.Results().empty()) << q;
    EXPECT_TRUE(search.Said().empty()) << q << ": " << search.Said();
  }
}

}  // namespace
}  // namespace misadose
