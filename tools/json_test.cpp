/*
 * Checks the JSON writer by comparing whole output strings, so key order, spacing and line ends
 * are fixed along with the values. A table of input and expected text drives JsonString through
 * one parameterized test. FindingsJson gets a single list whose entries differ in which optional
 * parts are set.
 */
#include "tools/json.h"

#include <gtest/gtest.h>

namespace misadose::data {
namespace {

// The expected text includes the surrounding quotes. Both views point at string literals, which
// outlive the test.
struct JsonCase {
  std::string_view text;
  std::string_view json;
};

class JsonStringOf : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringOf, IsValidJsonOfTheSameText) { EXPECT_EQ(JsonString(GetParam().text), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(Table, JsonStringOf,
                         ::testing::Values(JsonCase{"plain", "\"plain\""},
                                           JsonCase{"say \"x\" \\ y", R"("say \"x\" \\ y")"},
                                           JsonCase{"a\nb\tc", R"("a\nb\tc")"},
                                           JsonCase{"\x1b[2J\x7f", R"("\u001b[2J\u007f")"},
                                           JsonCase{"onset 6h → 12h, Démonstration", "\"onset 6h → 12h, Démonstration\""},
                                           // Bytes that are no UTF-8: a stray continuation, a cut
                                           // character, an overlong form, a surrogate.
                                           JsonCase{"a\x80z", R"("a\ufffdz")"}, JsonCase{"\xe2\x86", R"("\ufffd\ufffd")"},
                                           JsonCase{"\xc0\xaf", R"("\ufffd\ufffd")"},
                                           JsonCase{"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"}));

TEST(FindingsJson, OneObjectALineWithNullsForWhatIsNotThere) {
  EXPECT_EQ(FindingsJson({}), "[]\n");
  // Values go by position, so they must follow the order of the fields in Finding. The last entry
  // has offset 0, which is set and therefore printed, while incident 0 becomes null; its folder
  // holds quotes to show that paths are escaped too.
  const std::vector<Finding> findings = {
      Finding{"tox.cdx", 20, std::nullopt, 3, "offset", "incident 3: offset is blank", "damage", std::nullopt, ""},
      Finding{"data.toml", std::nullopt, 7, 0, "", "parse error", "damage", std::nullopt, ""},
      Finding{"sortref.cdf", 400, std::nullopt, 0, "reference line 6", "a carriage return", "note", 3, ""},
      Finding{"cases.cdf", 0, std::nullopt, 0, "", "cannot be opened", "damage", std::nullopt, "sets/a \"b\""},
  };
  EXPECT_EQ(FindingsJson(findings),
            "[\n"
            "  {\"file\": \"tox.cdx\", \"offset\": 20, \"incident\": 3, \"field\": \"offset\", \"severity\": \"damage\", "
            "\"message\": \"incident 3: offset is blank\"},\n"
            "  {\"file\": \"data.toml\", \"line\": 7, \"incident\": null, \"field\": null, \"severity\": \"damage\", "
            "\"message\": \"parse error\"},\n"
            "  {\"file\": \"sortref.cdf\", \"offset\": 400, \"column\": 3, \"incident\": null, \"field\": \"reference line 6\", "
            "\"severity\": \"note\", \"message\": \"a carriage return\"},\n"
            "  {\"folder\": \"sets/a \\\"b\\\"\", \"file\": \"cases.cdf\", \"offset\": 0, \"incident\": null, \"field\": null, "
            "\"severity\": \"damage\", \"message\": \"cannot be opened\"}\n"
            "]\n");
}

}  // namespace
}  // namespace misadose::data
