#include "text/fields.h"

#include <gtest/gtest.h>

#include <string>

namespace misadose {
namespace {

// The whole array, NULs shown as '~', so that what lies after the text is
// visible too.
template <std::size_t N>
std::string Raw(const Chars<N>& a) {
  std::string s;
  for (char c : a) s += c == '\0' ? '~' : c;
  return s;
}

template <std::size_t N>
Chars<N> Make(std::string_view raw) {
  Chars<N> a{};
  for (std::size_t i = 0; i < N && i < raw.size(); ++i) a[i] = raw[i] == '~' ? '\0' : raw[i];
  return a;
}

struct TrimCase {
  const char* in;
  const char* right;
  const char* left;
  const char* both;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, TrimsInPlaceOverTheWholeArray) {
  const TrimCase& c = GetParam();
  auto a = Make<12>(c.in);
  TrimRight(a);
  EXPECT_EQ(Raw(a), c.right);
  a = Make<12>(c.in);
  TrimLeft(a);
  EXPECT_EQ(Raw(a), c.left);
  a = Make<12>(c.in);
  TrimBoth(a);
  EXPECT_EQ(Raw(a), c.both);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TrimTest,
    ::testing::Values(
        // A word and six blanks.
        TrimCase{"domain      ", "domain~~~~~~", "domain      ", "domain~~~~~~"},
        // Only blanks become all NUL.
        TrimCase{"            ", "~~~~~~~~~~~~", "~~~~~~~~~~~~", "~~~~~~~~~~~~"},
        // Leading blanks shift out; inner blanks stay.
        TrimCase{"   a b  ~~~~", "   a b~~~~~~", "a b  ~~~~~~~", "a b~~~~~~~~~"},
        // The scan starts at the array's end: text after a NUL keeps the
        // blanks before it.
        TrimCase{"ab  ~x~~    ", "ab  ~x~~~~~~", "ab  ~x~~    ", "ab  ~x~~~~~~"},
        // A leading NUL stops TrimLeft.
        TrimCase{"~  a        ", "~  a~~~~~~~~", "~  a        ", "~  a~~~~~~~~"}));

TEST(Fields, ClearFieldSetsEveryElementToNul) {
  Chars<1> one{'x'};
  ClearField(one);
  EXPECT_EQ(one[0], '\0');
  auto a = Make<5>("abcde");
  ClearField(a);
  EXPECT_EQ(Raw(a), "~~~~~");
}

TEST(Fields, LengthAndTextStopAtTheFirstNulOrTheEnd) {
  EXPECT_EQ(Length(Make<6>("ab~cd~")), 2u);
  EXPECT_EQ(Length(Make<3>("abc")), 3u);
  EXPECT_EQ(Text(Make<6>("ab~cd~")), "ab");
}

TEST(Fields, AppendAndPadToStopAtTheArraysEnd) {
  Chars<8> a{};
  Append(a, "abc");
  Append(a, "defgh");
  EXPECT_EQ(Raw(a), "abcdefgh");
  Chars<40> b{};
  Assign(b, std::string(18, 'x'));
  PadTo(b, 34);
  EXPECT_EQ(Length(b), 34u);
  Assign(b, std::string(40, 'y'));
  PadTo(b, 34);
  EXPECT_EQ(Text(b), std::string(40, 'y'));
  Chars<5> c{};
  PadTo(c, 34);
  EXPECT_EQ(Raw(c), "     ");
}

}  // namespace
}  // namespace misadose
