/*
 * Checks both pages through their accessors: first what they share, the padding and the two
 * closing lines, then sample lines of each. Lines are compared at full width, so a missing blank
 * fails like a wrong letter.
 */
#include "records/front_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace misadose {
namespace {

// Built from pointer and length because a line has no NUL to end it; the trailing blanks stay in.
std::string LineText(const IntroLine& line) { return std::string(line.data(), line.size()); }

TEST(IntroPageText, EveryLineIsSixtySixCharactersAsWritten) {
  for (const IntroPage* page : {&DisclaimerPage(), &GuidePage()}) {
    for (const IntroLine& line : *page) {
      // A NUL here would mean a line that did not go through Padded.
      EXPECT_EQ(std::count(line.begin(), line.end(), '\0'), 0) << LineText(line);
    }
    EXPECT_EQ(LineText((*page)[19]), std::string(19, ' ') + "Press any key to continue" + std::string(22, ' '));
    EXPECT_EQ(LineText((*page)[18]), std::string(66, ' '));
    // The text ends on the line before that blank one.
    EXPECT_NE(LineText((*page)[kIntroTextLines - 1]), std::string(66, ' '));
  }
  const IntroPage& one = DisclaimerPage();
  EXPECT_EQ(LineText(one[1]), "literature.  This literature is too sparse to provide a basis for ");
  EXPECT_EQ(LineText(one[4]), "have been made on the basis of apparent best-outcome case experi- ");
  // 23 characters of text and 43 blanks make 66.
  EXPECT_EQ(LineText(one[12]), "gested in this program." + std::string(43, ' '));
  const IntroPage& two = GuidePage();
  EXPECT_EQ(LineText(two[2]), "ing \"nitrogen mustards\" from the main menu.  Exceptions are metho-");
  EXPECT_EQ(LineText(two[5]), "under their own names.  Finally, experiences involving podopyllin ");
  EXPECT_EQ(LineText(two[8]), std::string(66, ' '));
}

}  // namespace
}  // namespace misadose
