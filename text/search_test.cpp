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
    const search::Query q(cp437::FromUtf8(c.query).value());
    EXPECT_EQ(q.Matches(Folded(c.text)), c.matches) << c.query << " / " << c.text;
  }
}

TEST(SearchQuery, WordsAreFoldedAndThoseWithinOthersDropped) {
  const search::Query q("Mel  melphalan PHALAN x");
  ASSERT_EQ(q.Words().size(), 2u);
  EXPECT_EQ(q.Words()[0], "melphalan");
  EXPECT_EQ(q.Words()[1], "x");
  EXPECT_TRUE(search::Query("").Empty());
  EXPECT_TRUE(search::Query("  ").Empty());
  EXPECT_EQ(search::Query("ab ab").Words().size(), 1u) << "a repeated word counts once";
}

// Typing on never finds more: a query that narrows another matches a
// subset of what the other matches, which the Find window relies on.
TEST(SearchQuery, AQueryThatGrewNarrowsTheOneBefore) {
  struct Case {
    std::string_view before, after;
    bool narrows;
  };
  const Case cases[] = {
      {"leu", "leuc", true},        {"leuc", "leuc ", true},     {"leuc ", "leuc r", true},
      {"leuc r", "leuc re", true},  {"leuc", "leu", false},      {"ab", "xab", true},
      {"ab cd", "cd", false},       {"ab cd", "cd ab", true},   {"", "a", true},  // the empty query matches all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search::Query(c.after).Narrows(search::Query(c.before)), c.narrows) << c.before << " -> " << c.after;
  }
  // And the subset holds on texts: whatever the longer query matches, the
  // shorter one matches.
  const std::string_view texts[] = {"leucovorin rescue", "rescue", "leuc", "cd ab", "xab", "abcd"};
  for (const Case& c : cases) {
    if (!c.narrows) continue;
    for (std::string_view t : texts) {
      if (search::Query(c.after).Matches(search::Fold(t))) {
        EXPECT_TRUE(search::Query(c.before).Matches(search::Fold(t))) << c.before << " -> " << c.after << ": " << t;
      }
    }
  }
}

TEST(SearchQuery, WordsFoundOnlyInsideWordsAreCounted) {
  struct Case {
    std::string_view query, text;
    int inside;
  };
  const Case cases[] = {
      {"mel", "melphalan", 0},
      {"mel", "camel", 1},
      {"mel", "camel melphalan", 0},  // one occurrence at a word's start is enough
      {"phal mel", "melphalan", 1},
      {"-aza", "5-azacytidine", 0},   // a word that starts with a sign
      {"aza", "5-azacytidine", 0},
      {"cyt", "5-azacytidine", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search::Query(c.query).WordsInside(search::Fold(c.text)), c.inside) << c.query << " / " << c.text;
  }
}

}  // namespace
}  // namespace misadose
