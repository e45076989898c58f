/*
 * Checks the catalogue in both directions against a separate list of menu rows, incidents and
 * titles. The same list drives the lookup by rows and the lookup by number, so the two must agree.
 * Further cases cover pairs with no entry and arrays shorter than the title.
 */
#include "navigation/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "text/fields.h"

namespace misadose {
namespace {

struct Lookup {
  std::uint16_t classRow, kindRow;
  std::uint16_t incident;
  std::string title;
};

// Every incident, reached from its menu rows.
const Lookup kLookups[] = {
    {7, 7, 1, "methotrexate intrathecal overdose"},
    {7, 8, 2, "methotrexate oral poisoning"},
    {8, 8, 3, "dactinomycin IV overdose"},
    {8, 20, 3, "dactinomycin IV overdose"},  // the kind row is not consulted
    {9, 11, 4, "nitrogen mustard oral overdose"},
    {9, 9, 5, "nitrogen mustard oral poisoning"},
    {9, 10, 6, "nitrogen mustard IV overdose"},
    {10, 10, 7, "platinum compound IV overdose"},
    {11, 11, 8, "pyrimidine analog intrathecal overdose"},
    {11, 12, 9, "pyrimidine analog IV overdose"},
    {12, 13, 10, "anthracycline intrathecal injection"},
    {12, 12, 11, "anthracycline IV overdose"},
    {13, 13, 12, "vinca alkaloid IV overdose"},
    {13, 14, 13, "vinca alkaloid intrathecal injection"},
    {14, 1, 14, "purine analog oral poisoning"},
    {15, 15, 15, "cyclosporin:  all incidents"},
    {15, 18, 15, "cyclosporin:  all incidents"},
    {16, 16, 16, "allopurinol oral poisoning"},
    {17, 17, 17, "podophyllin oral poisoning"},
    {17, 18, 18, "podophyllin systemic absorption"},
    {17, 19, 19, "podophyllin injection"},
};

TEST(IncidentTitle, EachPairGivesItsIncidentAndTitle) {
  for (const Lookup& c : kLookups) {
    Chars<80> title;
    // The filler shows whether the array is cleared: a '?' left behind the title would break the
    // count of 80 below, where a 24-character title needs 56 NULs.
    title.fill('?');
    std::uint16_t incident = 0;
    IncidentTitle(c.classRow, c.kindRow, title, incident);
    EXPECT_EQ(incident, c.incident) << c.classRow << "," << c.kindRow;
    EXPECT_EQ(std::string(Text(title)), c.title) << c.classRow << "," << c.kindRow;
    EXPECT_EQ(Length(title) + static_cast<std::size_t>(std::count(title.begin(), title.end(), '\0')), 80u)
        << "the rest of the array is NUL";
  }
}

TEST(TitleOfIncident, GivesTheTitleTheMenuRowsLeadTo) {
  std::vector<std::uint16_t> seen;
  for (const Lookup& c : kLookups) {
    EXPECT_EQ(TitleOfIncident(c.incident), c.title) << c.incident;
    seen.push_back(c.incident);
  }
  // std::unique drops only neighbouring duplicates, hence the sort. Incidents 3 and 15 are listed
  // twice, so 21 lookups come down to 19 numbers.
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen.size(), kIncidentCount) << "every incident is looked up";
  // The numbers just outside 1 to 19, and the largest the type holds.
  const std::uint16_t outside[] = {0, 20, 65535};
  for (std::uint16_t n : outside) EXPECT_EQ(TitleOfIncident(n), "") << n;
}

TEST(IncidentTitle, APairOutsideTheCatalogueLeavesTheTitleEmptyAndTheIncident) {
  // The first three pairs have a known class but a kind it lacks; 6 and 18 lie just outside the
  // class rows 7 to 17.
  for (auto [classRow, kindRow] :
       {std::pair<std::uint16_t, std::uint16_t>{7, 9}, {9, 12}, {17, 20}, {6, 6}, {18, 18}}) {
    Chars<80> title;
    title.fill('x');
    // A nonzero start, so that a reset to 0 would be noticed as well as a wrong match.
    std::uint16_t incident = 12;
    IncidentTitle(classRow, kindRow, title, incident);
    EXPECT_EQ(incident, 12) << classRow << "," << kindRow;
    EXPECT_EQ(Length(title), 0u) << classRow << "," << kindRow;
    EXPECT_EQ(std::count(title.begin(), title.end(), '\0'), 80);
  }
}

TEST(IncidentTitle, AShortArrayTakesWhatFitsWithoutATerminator) {
  // Twelve characters end inside "analog" and leave no room for a NUL, so the check reads the
  // array by its size.
  Chars<12> title{};
  std::uint16_t incident = 0;
  IncidentTitle(11, 11, title, incident);
  EXPECT_EQ(std::string(title.data(), title.size()), "pyrimidine a");
  EXPECT_EQ(incident, 8);

  Chars<13> colon{};
  IncidentTitle(15, 16, colon, incident);
  EXPECT_EQ(std::string(Text(colon)), "cyclosporin:") << "a blank left at the end is trimmed";
}

}  // namespace
}  // namespace misadose
