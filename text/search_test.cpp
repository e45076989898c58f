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
