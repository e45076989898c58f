// The look over a source before it is parsed: it must count the depth and
// number of keys as TOML nests them, not be fooled by what strings and
// comments hold, and stop at the right line.
#include "tools/source_scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/text.h"
#include "tools/data_set.h"

namespace misadose::data {
namespace {

using misadose::testing::Repeat;

constexpr ScanLimits kTight{3, 40, 3, 40};

struct Scan {
  const char* name;
  std::string text;
  int line;  // 0 when the source is within the limits
  std::string what;
};

void PrintTo(const Scan& s, std::ostream* os) { *os << s.name; }

std::vector<Scan> Scans() {
  return {
      // Within the limits, though brackets, dots and quotes abound.
      {"BracketsInStrings", "a = \"x.y.z[[[{{{\"\nb = 'x.y.z[[[{{{'\n", 0, ""},
      {"MultiLineBasic", "a = \"\"\"\n[[[[[ . . ]]]]]\n\"\" \"\n\\\"\"\"\n\"\"\"\nb.c.d = 1\n", 0, ""},
      {"MultiLineEndingInQuotes", "a = \"\"\"x\"\"\"\"\"\nb = '''\n[[[[\n'''''\nc.d.e = 2\n", 0, ""},
      {"EscapedQuote", "a = \"\\\"[[[[\\\\\"\nb.c.d = 1\n", 0, ""},
      {"QuotedDottedKey", "\"a.b.c.d.e\" = 1\n'f.g.h.i' = 2\na.\"b.c\".d = 3\n", 0, ""},
      {"QuotedDottedHeader", "[ \"x.y.z.w\" . 'v.u' ]\nk = 1\n", 0, ""},
      {"Comments", "# [[[[ a.b.c.d.e ]]]]\na = [ # [[[[\n  1, # ]]]] x.y.z\n  2,\n]\n", 0, ""},
      {"DatesAndFloats", "a = 1979-05-27T07:32:00.999-07:00\nb = 3.14159\nc = 1979-05-27 07:32:00\n", 0, ""},
      {"InlineTableWithBrackets", "a = { b = \"}\", c = [ \"]\" ], d = '{' }\n", 0, ""},
      {"CarriageReturnLineEnds", "a = 1\r\nb.c.d = 2\r\n", 0, ""},
      // Past them, at the line where it happens.
      {"DottedKey", "a = 1\n\nb.c.d.e = 1\n", 3, "keys and tables nested 4 deep; a source may nest them 3 deep"},
      {"DottedHeader", "x = \"\"\"\n.\n\"\"\"\n[a.b.c.d]\n", 4, "keys and tables nested 4 deep"},
      {"KeyUnderAHeader", "[a.b]\nc.d = 1\n", 2, "keys and tables nested 4 deep"},
      {"NestedLists", "x = [\n[\n[\n1]]]\n", 4, "keys and tables nested 4 deep"},  // the 1 lies 4 deep
      {"NestedInlineTables", "x = { y = { z = 1 } }\nv = { w = { x = { y = 2 } } }\n", 2,
       "keys and tables nested 4 deep"},
      {"AfterAnEscapedLineEnd", "a = \"\"\"\\\n  x\"\"\"\nb.c.d.e = 1\n", 3, "keys and tables nested 4 deep"},
      {"TooManyItems", "a = [\n" + Repeat("1,", 40) + "]\n", 2,
       "more than 40 keys, tables and list items (a data set needs at most 40)"},
      {"TooManyTables", Repeat("[[t]]\n", 41), 41, "more than 40 keys"},
  };
}

class ScansSource : public ::testing::TestWithParam<Scan> {};

TEST_P(ScansSource, StopsWhereALimitIsPassed) {
  std::optional<ScanError> e = ScanSource(GetParam().text, kTight);
  if (GetParam().line == 0) {
    EXPECT_FALSE(e.has_value()) << e->line << ": " << e->what;
    return;
  }
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->line, static_cast<std::uint32_t>(GetParam().line));
  EXPECT_EQ(e->what.substr(0, GetParam().what.size()), GetParam().what) << e->what;
}

INSTANTIATE_TEST_SUITE_P(Table, ScansSource, ::testing::ValuesIn(Scans()),
                         [](const auto& p) { return std::string(p.param.name); });

// The sample nests as deep as a data set needs, and no deeper: the limit
// the messages give is the true one.
TEST(ScanSource, TheSampleNestsAsDeepAsADataSetNeeds) {
  std::ifstream in(MISADOSE_SAMPLE_SOURCE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string sample = text.str();
  const std::uint64_t values = limits::LargestSourceValues();
  EXPECT_FALSE(ScanSource(sample, {limits::kDataSetNesting, values, 0, 0}).has_value());
  EXPECT_TRUE(ScanSource(sample, {limits::kDataSetNesting - 1, values, 0, 0}).has_value());
  EXPECT_LT(limits::kDataSetNesting, limits::kSourceNesting);
}

}  // namespace
}  // namespace misadose::data
