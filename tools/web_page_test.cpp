/*
 * Checks the page's texts against known answers: sums, a whole data script and rewritten workers,
 * with inputs that make order, padding and refusal each show.
 */
#include "tools/web_page.h"

#include <gtest/gtest.h>

#include <regex>

namespace misadose::data {
namespace {

TEST(WebPage, Crc32IsTheCommonOne) {
  EXPECT_EQ(Crc32(""), 0u);
  // The customary check value of CRC-32, so the table, the bit order and both inversions must all
  // be right.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  // In two pieces, the same.
  EXPECT_EQ(Crc32("56789", Crc32("1234")), 0xCBF43926u);
}

TEST(WebPage, TheChecksumTakesTheNamesInTheirOrderAndEachByte) {
  const NamedFiles set{{"tox.cdf", "abc"}, {"cases.cdf", "xyz"}};
  const std::string sum = DataSetChecksum(set);
  EXPECT_TRUE(std::regex_match(sum, std::regex("[0-9a-f]{8}"))) << sum;
  // cases.cdf comes first whatever the map's order: the sum is of
  // "cases.cdf\0xyz" then "tox.cdf\0abc".
  const std::string whole = std::string("cases.cdf\0xyz", 13) + std::string("tox.cdf\0abc", 11);
  char want[9];
  std::snprintf(want, sizeof want, "%08x", static_cast<unsigned>(Crc32(whole)));
  EXPECT_EQ(sum, want);
  // Each set differs from the first in one thing: a byte, a file left out, a name with the same
  // bytes.
  for (const NamedFiles& other : {NamedFiles{{"tox.cdf", "abd"}, {"cases.cdf", "xyz"}}, NamedFiles{{"tox.cdf", "abc"}},
                                  NamedFiles{{"tox.cdx", "abc"}, {"cases.cdf", "xyz"}}}) {
    EXPECT_NE(DataSetChecksum(other), sum);
  }
}

TEST(WebPage, TheSlotHoldsNameDateAndEachFileInBase64) {
  // Lengths 2, 3 and 1 bring one, no and two '=' signs; nonrefs.cdf comes out last although the
  // map sorts it before tox.cdx.
  const NamedFiles set{{"nonrefs.cdf", std::string("\xff\x00", 2)}, {"cases.cdf", "Man"}, {"tox.cdx", "M"}};
  EXPECT_EQ(
      DataSlot("Ward \"7\"", "2026-03-01", set),
      "// The data set this page holds.\nself.misadoseData = {\"name\":\"Ward \\\"7\\\"\",\"date\":\"2026-03-01\","
      "\"files\":[[\"cases.cdf\",\"TWFu\"],[\"tox.cdx\",\"TQ==\"],[\"nonrefs.cdf\",\"/wA=\"]]};\n");
}

TEST(WebPage, TheWorkerGetsAVersionOfItsOwn) {
  struct Case {
    const char* worker;
    const char* want;
  };
  // Refused are a version line that is not first, a line break before the closing quote and no
  // closing quote.
  const Case cases[] = {
      {"const VERSION = 'misadose-1.0-abc';\nrest", "const VERSION = 'misadose-1.0-abc-data-0123abcd';\nrest"},
      {"// no version first\nconst VERSION = 'x';", ""},
      {"const VERSION = 'broken\n';", ""},
      {"const VERSION = 'unended", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WorkerFor(c.worker, "0123abcd"), c.want) << c.worker;
}

}  // namespace
}  // namespace misadose::data
