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
