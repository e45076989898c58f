/*
 * Checks the timed notice for data files that cannot be opened, through a harness that records
 * every notice with its rows, attributes, clock ticks and slept time. The parameterized test
 * compares the box for real file names with hand-worked columns, and separate tests cover a name
 * wider than the screen and a list of missing names. Pictures taken before and after a call show
 * that the screen is restored.
 */
#include "topics/not_found.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/topic_harness.h"
#include "tests/support/text.h"

namespace misadose {
namespace {

using testing::ExpectedNotice;
using testing::Repeat;
using testing::TopicHarness;

// The columns follow from the name's length: "cases.cdf" makes a message of 18 + 9 + 1 = 28
// characters, so the box is 32 wide and runs from 40 - 16 = 24 to 55.
struct NoticeCase {
  std::string_view name;
  int left, right;
};
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }
// GoogleTest accepts only letters, digits and underscores in a parameter name, so "tox.cdx"
// becomes "tox_cdx". The names must also stay distinct after the change.
std::string CaseName(const ::testing::TestParamInfo<NoticeCase>& param) {
  std::string name(param.param.name);
  for (char& ch : name) {
    if (ch == '.') ch = '_';
  }
  return name;
}

class ShowFileNotFoundTest : public ::testing::TestWithParam<NoticeCase> {
 protected:
  TopicHarness t;
};

TEST_P(ShowFileNotFoundTest, ShowsTheNameInABoxForFourSecondsWithTheClockRunning) {
  const NoticeCase& c = GetParam();
  const std::string before = t.Picture();
  ShowFileNotFound(t.ui, c.name);

  // Stops the test here when the count is wrong, because the next line indexes the first notice.
  ASSERT_EQ(t.notices.size(), 1u);
  const testing::Notice& n = t.notices[0];
  const testing::NoticeBox box = ExpectedNotice(c.name, c.left, c.right);
  EXPECT_EQ(n.top, box.top);
  EXPECT_EQ(n.middle, box.middle);
  EXPECT_EQ(n.bottom, box.bottom);
  const int width = c.right - c.left + 1;
  // The message starts two columns inside the left edge and is width - 4 long. For columns 24 to
  // 55 that gives 26 normal cells, 28 bright ones and 26 normal ones, 80 in all.
  EXPECT_EQ(n.attrs, std::string(static_cast<std::size_t>(c.left + 2), '.') +
                         std::string(static_cast<std::size_t>(width - 4), '#') +
                         std::string(static_cast<std::size_t>(kCols - c.right + 1), '.'));
  EXPECT_EQ(n.sleptMs, 4000u);
  EXPECT_EQ(n.clocks.size(), 4u) << "the status line shows each second of the wait";
  EXPECT_EQ(t.Picture(), before) << "the box is gone and what it covered is back";
  EXPECT_EQ(t.ui.windows.windowDepth(), 1) << "only the background window is left";
}

INSTANTIATE_TEST_SUITE_P(DataFiles, ShowFileNotFoundTest,
                         ::testing::Values(NoticeCase{"cases.cdf", 24, 55}, NoticeCase{"tox.cdx", 25, 54},
                                           NoticeCase{"tox.cdf", 25, 54}, NoticeCase{"therapy.cdx", 23, 56},
                                           NoticeCase{"therapy.cdf", 23, 56}),
                         CaseName);

TEST(ShowFileNotFound, ANameTooLongForTheScreenIsCutAtTheBoxsEdge) {
  TopicHarness t;
  // The message would be 89 characters and the box 93, so the width is held to 80. Text starting
  // at inner column 1 of 78 leaves room for 77 characters: the 18 before the name and 59 of its
  // letters, without the closing quote.
  const std::string name(70, 'n');
  ShowFileNotFound(t.ui, name);
  ASSERT_EQ(t.notices.size(), 1u);
  const testing::Notice& n = t.notices[0];
  EXPECT_EQ(n.top, "╔" + Repeat("═", 78) + "╗") << "the box is the screen's width";
  EXPECT_EQ(n.middle, "║ " + ("File not found:  \"" + name).substr(0, 77) + "║");
  EXPECT_EQ(n.bottom, "╚" + Repeat("═", 78) + "╝");
  EXPECT_EQ(n.attrs, ".." + std::string(77, '#') + ".");
  EXPECT_EQ(n.sleptMs, 4000u);
}

TEST(ShowMissingFiles, ShowsOneNoticeForEachNameInTheOrderGiven) {
  TopicHarness t;
  const std::string before = t.Picture();
  ShowMissingFiles(t.ui, MissingFiles{"manage.cdx", "manage.cdf", "tox.cdx"});
  ASSERT_EQ(t.notices.size(), 3u);
  // An odd width rounds toward the left: "manage.cdx" needs 33 columns, and 40 - 33 / 2 gives 24
  // to 56.
  EXPECT_EQ(t.notices[0].middle, ExpectedNotice("manage.cdx", 24, 56).middle);
  EXPECT_EQ(t.notices[1].middle, ExpectedNotice("manage.cdf", 24, 56).middle);
  EXPECT_EQ(t.notices[2].middle, ExpectedNotice("tox.cdx", 25, 54).middle);
  for (const testing::Notice& n : t.notices) EXPECT_EQ(n.sleptMs, 4000u) << n.middle;
  EXPECT_EQ(t.Picture(), before);
}

TEST(ShowMissingFiles, NothingMissingShowsNothingAndTakesNoTime) {
  TopicHarness t;
  const std::string before = t.Picture();
  ShowMissingFiles(t.ui, MissingFiles{});
  EXPECT_TRUE(t.notices.empty());
  EXPECT_EQ(t.p.SleptMs(), 0u);
  EXPECT_EQ(t.Picture(), before);
}

}  // namespace
}  // namespace misadose
