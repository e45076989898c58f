#include "text/search.h"

#include <gtest/gtest.h>

#include <string>

#include "text/codepage437.h"

namespace misadose {
namespace {

std::string Cp(std::string_view utf8) { return cp437::FromUtf8(utf8).value(); }

TEST(Search, CaseAndAccentsFoldToThePlainLowercaseLetter) {
  struct Case {
    std::string_view text, query;
    bool found;
  };
  const Case cases[] = {
      {"Müller A, Ñúñez B.", "muller", true},
      {"Müller A, Ñúñez B.", "NUNEZ", true},
      {"MÜLLER", "müller", true},
      {"Ça va, Æble", "ca va, able", true},
      {"Straße", "strase", true},
      {"chlorambucil", "Chlorambucil", true},
      {"5-azacytidine", "5-AZA", true},
      {"methotrexate", "methotrexatex", false},   // longer than any match
      {"methotrexate", std::string_view("methotrexate, intrathecal"), false},
      {"", "a", false},
      {"anything", "", true},
      {"Dose (mean/mg): 12", "(mean/mg)", true},
      {"▲ marks", "▲", true},   // what is not a letter stays itself
      {"α-interferon", "a-interferon", false},  // Greek letters are not Latin ones
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search::Contains(Cp(c.text), Cp(c.query)), c.found) << c.text << " / " << c.query;
  }
}

TEST(Search, AMatchInTheFoldedTextIsAtItsPlaceInTheOriginal) {
  const std::string text = Cp("Ångström Müller");
  const std::string folded = search::Fold(text);
  EXPECT_EQ(folded.size(), text.size()) << "one byte for one byte";
  EXPECT_EQ(search::Find(folded, search::Fold(Cp("MULLER"))), 9u);
  EXPECT_EQ(search::Find(folded, "xyz"), std::string::npos);
  EXPECT_EQ(search::Find(folded, ""), 0u);
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const char f = search::Fold(c);
    EXPECT_EQ(search::Fold(f), f) << "folding twice changes nothing, byte " << b;
    if (b < 0x80 && !(b >= 'A' && b <= 'Z')) {
      EXPECT_EQ(f, c) << "ASCII that is not a capital stays, byte " << b;
    }
  }
}

}  // namespace
}  // namespace misadose

namespace misadose {
namespace {

std::string Folded(std::string_view utf8) { return search::Fold(cp437::FromUtf8(utf8).value()); }

TEST(SearchQuery, EveryWordMustStandInTheTextInAnyOrder) {
  struct Case {
    std::string_view query, text;
    bool matches;
  };
  const Case cases[] = {
      {"leucovorin rescue", "Rescue with leucovorin, demonstration only", true},
      {"RESCUE  leucovorin ", "Rescue with leucovorin, demonstration only", true},  // blanks and case
      {"leucovorin rescue", "leucovorin alone", false},
      {"mercapto", "6-mercaptopurine", true},   // inside a word
      {"müller ñunez", "Nunez B, Muller A.", true},  // accents both ways
      {"5-aza", "5-azacytidine", true},
      {"", "anything", true},
      {"   ", "anything", true},
      {"a very long query longer than any line of the data files holds, by far", "a very long query", false},
  };
  for (const Case& c : cases) {
    const search::LineQuery q(cp437::FromUtf8(c.query).value());
    EXPECT_EQ(q.Matches(Folded(c.text)), c.matches) << c.query << " / " << c.text;
  }
}

TEST(SearchQuery, WordsAreFoldedAndEachKeptOnceInTheOrderTyped) {
  const search::LineQuery q("Mel  melphalan PHALAN mel x");
  ASSERT_EQ(q.Words().size(), 4u);
  EXPECT_EQ(q.Words()[0], "mel");
  EXPECT_EQ(q.Words()[1], "melphalan");
  EXPECT_EQ(q.Words()[2], "phalan");
  EXPECT_EQ(q.Words()[3], "x");
  EXPECT_TRUE(search::LineQuery("").Empty());
  EXPECT_TRUE(search::LineQuery("  ").Empty());
  EXPECT_EQ(search::LineQuery("ab ab").Words().size(), 1u) << "a repeated word counts once";
}

// The rules one query word follows in a text, and where they part from a
// plain search for the word's letters (which is how a title used to be
// matched): short words at word starts, routes by their abbreviations.
TEST(SearchQuery, EachWordStandsInATextByTheRulesOfFind) {
  struct Case {
    std::string_view word, text;
    int quality;      // WordQuality: whole 0, word start 1, inside 2, none -1
    bool substring;   // what a search for the letters alone finds
    bool asQuery;     // what the word typed as a query matches: split at its signs
  };
  const Case cases[] = {
      {"mel", "melphalan", 1, true, true},
      {"mel", "camel", 2, true, true},
      {"mel", "camel mel", 0, true, true},         // the best place counts
      {"melphalan", "melphalan", 0, true, true},
      {"-aza", "5-azacytidine", 1, true, true},    // a word that starts with a sign
      {"5-", "5-azacytidine", 0, true, true},
      {"aza", "5-azacytidine", 1, true, true},
      {"cyt", "5-azacytidine", 2, true, true},
      {"it", "nitrogen mustard", -1, true, false},  // short words: at word starts only
      {"it", "methotrexate intrathecal", 0, false, true},  // a route is a whole word
      {"it", "given intrathecally", 0, false, true},
      {"it", "it", 0, true, true},
      {"po", "platinum compound", -1, true, false},
      {"po", "taken orally", 0, false, true},
      {"po", "oral poisoning", 0, true, true},
      {"po", "podophyllin", 1, true, true},
      {"iv", "intravenous", 0, false, true},
      {"im", "pyrimidine", -1, true, false},
      {"im", "intramuscular", 0, false, true},
      {"sc", "subcutaneous", 0, false, true},
      {"sc", "discontinued, nonsc", -1, true, false},
      {"og", "analog", -1, true, false},
      {"63", "1982;62:62-63.", 0, true, true},     // after a sign, a number begins
      {"63", "1963", -1, true, false},
      {"6", "6-mercaptopurine", 0, true, true},
      {"in", "oral poisoning", -1, true, false},
      {"in", "injection", 1, true, true},
      {"62-63", "1982;62:62-63.", 0, true, true},  // a word with signs, as it stands
      {"2-6", "1982;62:62-63.", 2, true, false},  // typed: "2" and "6", and no word begins with "2"
      {"(demo)", "Dose (mean/mg): 10 (demo)", 0, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search::WordQuality(c.text, c.word), c.quality) << c.word << " / " << c.text;
    EXPECT_EQ(search::Find(c.text, c.word) != std::string_view::npos, c.substring) << c.word << " / " << c.text;
    EXPECT_EQ(search::LineQuery(c.word).Matches(c.text), c.asQuery) << c.word << " / " << c.text;
  }
  EXPECT_EQ(search::RouteOf("po"), "oral");
  EXPECT_EQ(search::RouteOf("pox"), "");
  EXPECT_EQ(search::RouteOf("IT"), "") << "the word is folded first";
}

}  // namespace
}  // namespace misadose

namespace misadose {
namespace {

constexpr std::string_view kMeansCytarabine[] = {"cytarabine"};
constexpr std::string_view kMeansMercaptopurine[] = {"mercaptopurine"};
constexpr std::string_view kMeansMethotrexate[] = {"methotrexate"};
constexpr search::Abbreviation kTable[] = {
    {"ara-C", "cytarabine", kMeansCytarabine},
    {"6-MP", "6-mercaptopurine", kMeansMercaptopurine},
    {"MTX", "methotrexate", kMeansMethotrexate},
};

// A query splits where the texts split, at every sign; letters with full
// stops and abbreviations written in parts stay one word, as do the
// phrases of the tables.
TEST(SearchQuery, IsSplitAtSignsAsTheTextsAre) {
  struct Case {
    std::string_view typed;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"vincristine,", {"vincristine"}},
      {"melphalan.", {"melphalan"}},
      {"melphalan (iv)", {"melphalan", "iv"}},
      {"melphalan/iv", {"melphalan", "iv"}},
      {"nitrogen-mustard", {"nitrogen", "mustard"}},
      {"\"vinca-alkaloid\"", {"vinca", "alkaloid"}},
      {"i.v.", {"iv"}},
      {"P.O.", {"po"}},
      {"i.t. mtx", {"it", "mtx"}},
      {"6-MP", {"6-mp"}},
      {"6MP", {"6mp"}},
      {"ara c", {"ara c"}},
      {"ara-C it", {"ara-c", "it"}},
      {"ara", {"ara"}},
      {"by mouth", {"by mouth"}},
      {"what to do", {"what to do"}},
      {"non-English", {"non english"}},
      {"5-aza", {"5", "aza"}},  // no abbreviation of this table
  };
  for (const Case& c : cases) {
    const search::LineQuery q(c.typed, kTable);
    EXPECT_EQ(std::vector<std::string>(q.Words().begin(), q.Words().end()), c.words) << c.typed;
  }
}

// What each word stands for: the routes both ways with their common words,
// the topics, the abbreviations; and so what a text must hold.
TEST(SearchQuery, RoutesTopicsAndAbbreviationsStandForTheirWords) {
  struct Case {
    std::string_view typed, text;
    bool matches;
  };
  const Case cases[] = {
      {"intravenous", "dactinomycin IV overdose", true},
      {"IV", "given intravenously", true},
      {"intrathecal", "IT injection", false},  // "it" is an everyday word: never looked for
      {"spinal", "methotrexate intrathecal overdose", true},
      {"it", "methotrexate intrathecal overdose", true},
      {"oral", "taken PO at home", true},
      {"po", "podophyllin oral poisoning", true},
      {"oral", "podophyllin", false},           // "po" only as a whole word
      {"swallowed", "methotrexate oral poisoning", true},
      {"ingested", "methotrexate oral poisoning", true},
      {"ingestion", "tablets swallowed", true},
      {"by mouth", "methotrexate oral poisoning", true},
      {"by mouth", "given by mouth", false},   // a phrase stands for its route only
      {"intramuscular", "cyclosporin IM overdose", true},
      {"im", "pyrimidine", false},
      {"subcutaneous", "SC dose", true},
      {"i.v.", "vinca alkaloid IV overdose", true},
      {"mtx it", "methotrexate intrathecal overdose", true},
      {"6-mp", "6-mercaptopurine", true},
      {"6 mp", "6-mercaptopurine", true},
      {"ara-c", "cytarabine", true},
      {"ara-c", "ara", false},
      {"management", "Suggested management", true},
      {"what to do", "Suggested management", false},  // a topic is found in the index's own entries
  };
  for (const Case& c : cases) {
    const search::LineQuery q(c.typed, kTable);
    EXPECT_EQ(q.Matches(search::Fold(c.text)), c.matches) << c.typed << " / " << c.text;
  }
  struct Meaning {
    std::string_view word;
    int route, topic;
  };
  const Meaning meanings[] = {
      {"iv", search::kIntravenous, 0},        {"intravenously", search::kIntravenous, 0},
      {"spinal", search::kIntrathecal, 0},    {"by mouth", search::kOral, 0},
      {"swallowed", search::kOral, 0},        {"ingestion", search::kOral, 0},
      {"sc", search::kSubcutaneous, 0},       {"im", search::kIntramuscular, 0},
      {"management", search::kNoRoute, 4},    {"managing", search::kNoRoute, 4},
      {"treatment", search::kNoRoute, 4},     {"what to do", search::kNoRoute, 4},
      {"toxicity", search::kNoRoute, 2},      {"toxicities", search::kNoRoute, 2},
      {"effects", search::kNoRoute, 2},       {"complications", search::kNoRoute, 2},
      {"interventions", search::kNoRoute, 3}, {"therapy", search::kNoRoute, 3},
      {"therapies", search::kNoRoute, 3},     {"cases", search::kNoRoute, 1},
      {"case", search::kNoRoute, 1},          {"characteristics", search::kNoRoute, 1},
      {"references", search::kNoRoute, 5},    {"refs", search::kNoRoute, 5},
      {"non english", search::kNoRoute, 6},   {"foreign", search::kNoRoute, 6},
      {"melphalan", search::kNoRoute, 0},
  };
  for (const Meaning& m : meanings) {
    const search::QueryWord w = search::MeaningOf(m.word);
    EXPECT_EQ(w.route, m.route) << m.word;
    EXPECT_EQ(w.topic, m.topic) << m.word;
  }
  EXPECT_EQ(search::MeaningOf("6-mp", kTable).abbreviation, &kTable[1]);
  EXPECT_FALSE(search::MeaningOf("6-mp", kTable).literal) << "written in parts: no word of a text";
  EXPECT_TRUE(search::MeaningOf("mtx", kTable).literal) << "a text may hold the abbreviation itself";
}

// A longer query narrows the matches of a shorter one only where its
// words match nothing the shorter one's did not.
TEST(SearchQuery, NarrowsOnlyWherePlainWordsGrow) {
  struct Case {
    std::string_view before, now;
    bool narrows;
  };
  const Case cases[] = {
      {"mel", "melp", true},
      {"mel", "mel it", false},        // a new word needs a look at every line
      {"ora", "oral", false},          // "oral" finds "po" too
      {"oral", "orally", false},
      {"inter", "interventions", false},  // a topic
      {"by", "by mouth", false},
      {"vinc", "vincristine", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search::LineQuery(c.now, kTable).Narrows(search::LineQuery(c.before, kTable)), c.narrows)
        << c.before << " -> " << c.now;
  }
}

}  // namespace
}  // namespace misadose
