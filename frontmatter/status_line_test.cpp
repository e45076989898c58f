/*
 * Checks the status line's texts, its packed clock reading and its part in the console's waits.
 * The headless clock is set by hand and moves on as the program waits, so both the elapsed time
 * and the seconds shown can be stated exactly. The texts are read back from row 0 or from the
 * fields they were written to.
 */
#include "frontmatter/status_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/headless_platform.h"
#include "console/modal.h"
#include "text/fields.h"

namespace misadose {
namespace {

// The order of the members matters: `status` registers itself with `ui` when made and is destroyed
// first, while the `ui` it hands the clock back to still exists.
class StatusLineTest : public ::testing::Test {
 protected:
  HeadlessPlatform p;
  Ui ui{p};
  StatusLine status{ui};
};

// The dates have 11, 13 and 18 characters, the last being the longest possible. The start moves
// with the length, to columns 25, 24 and 22, and the time follows 10 columns after the date's end,
// at 47 for March and 50 for September.
TEST_F(StatusLineTest, TheRowCentresDateGapAndTime) {
  p.SetClock({1995, 5, 1, 9, 5, 7, 0});
  p.SetCursor(12, 3);
  status.ShowStatusLine();
  EXPECT_EQ(p.Text(0), std::string(25, ' ') + "May 1, 1995" + std::string(10, ' ') + " 9:05:07" +
                           std::string(26, ' '));
  EXPECT_EQ(p.Attrs(0), std::string(80, '.'));
  EXPECT_EQ(p.CursorRow(), 12) << "the cursor does not move";
  EXPECT_EQ(p.CursorCol(), 3);

  p.SetClock({1995, 3, 7, 14, 30, 0, 0});
  status.ShowStatusLine();
  EXPECT_EQ(p.Text(0, 24, 13), "March 7, 1995");
  EXPECT_EQ(p.Text(0, 47, 8), "14:30:00");

  p.SetClock({2026, 9, 30, 0, 0, 9, 0});
  status.ShowStatusLine();
  EXPECT_EQ(p.Text(0, 22, 18), "September 30, 2026");
  EXPECT_EQ(p.Text(0, 50, 8), " 0:00:09");
}

TEST_F(StatusLineTest, TimeTextPadsHoursWithABlankAndTheRestWithZeros) {
  struct Case {
    int h, m, s;
    const char* text;
  };
  for (Case c : {Case{14, 0, 0, "14:00:00"}, Case{0, 0, 9, " 0:00:09"}, Case{9, 5, 7, " 9:05:07"},
                 Case{23, 59, 59, "23:59:59"}}) {
    p.SetClock({2000, 1, 1, c.h, c.m, c.s, 55});
    Chars<8> t{};
    status.TimeText(t);
    // All eight bytes are compared, so the leading blank of an hour below 10 counts.
    EXPECT_EQ(std::string(t.data(), 8), c.text);
  }
}

// 2027 is the last year the packed date can hold. The later cases need the year from its own
// field, while month and day still come from the packed value.
TEST_F(StatusLineTest, TheDateShowsTheTrueYearBeyondThePackedRange) {
  struct Case {
    ClockTime t;
    const char* text;
  };
  for (Case c : {Case{{2027, 12, 31, 23, 0, 0, 0}, "December 31, 2027"}, Case{{2028, 1, 1, 0, 0, 0, 0}, "January 1, 2028"},
                 Case{{2099, 7, 4, 12, 0, 0, 0}, "July 4, 2099"}}) {
    p.SetClock(c.t);
    Chars<18> d{};
    status.DateText(d);
    EXPECT_EQ(Text(d), c.text);
  }
}

TEST_F(StatusLineTest, GetClockPacksTheReading) {
  p.SetClock({1995, 3, 7, 9, 5, 7, 42});
  ClockReading r;
  status.GetClock(r);
  EXPECT_EQ(r.packedDate, ((95 * 16 + 3) * 32 + 7));
  EXPECT_EQ(r.minuteOfDay, 9 * 60 + 5);
  // 7 seconds and 42 hundredths make 742 hundredths, times 10.
  EXPECT_EQ(r.msOfMinute, 7420);
  EXPECT_EQ(r.year, 1995);
}

// The wait ends on the third change of the seconds, not after three full seconds: from 7.30 to
// 10.00 is 2700 ms.
TEST_F(StatusLineTest, WaitSecondsCountsChangesOfTheSecondsValue) {
  p.SetClock({1995, 3, 7, 9, 5, 7, 30});
  WaitSeconds(ui, 3);
  // Three changes: to :08, :09 and :10.
  EXPECT_EQ(p.ElapsedMs(), 2700u);
  EXPECT_EQ(p.Text(0), std::string(80, ' ')) << "this wait shows no time";
  // Setting the clock also restarts the elapsed time, so the next figure is 100 and not 2800.
  p.SetClock({1995, 3, 7, 9, 5, 59, 90});
  WaitSeconds(ui, 1);
  EXPECT_EQ(p.ElapsedMs(), 100u) << "the first change may come at once, across a minute";
}

TEST_F(StatusLineTest, WaitSecondsShowingTimeKeepsTheClockRunning) {
  p.SetClock({1995, 3, 7, 9, 5, 7, 0});
  std::set<std::string> shown;
  // The row is noted at each wait. " 9:05:11" is missing from the set because the fourth change
  // ends the loop without another wait, yet the row already shows it.
  p.onWait = [&](std::uint32_t) { shown.insert(p.Text(0, 47, 8)); };
  WaitSecondsShowingTime(ui, 4);
  EXPECT_EQ(p.Text(0, 47, 8), " 9:05:11");
  EXPECT_EQ(shown, (std::set<std::string>{" 9:05:07", " 9:05:08", " 9:05:09", " 9:05:10"}));
  EXPECT_EQ(p.ElapsedMs(), 4000u);
}

TEST_F(StatusLineTest, EveryKeyWaitRedrawsItWhileItLives) {
  p.SetClock({1995, 3, 7, 9, 5, 7, 0});
  p.Idle(1000);
  p.Key(keys::kEsc);
  EXPECT_EQ(WaitForKey(ui).Code(), KeyEsc);
  EXPECT_EQ(p.Text(0, 47, 8), " 9:05:08") << "redrawn at the poll after the second passed";
  {
    // While it lives, the inner line takes the outer one's place as the clock face; its end must
    // bring back the outer one, not leave none.
    StatusLine inner(ui);
    EXPECT_EQ(ui.clock, &inner);
  }
  EXPECT_EQ(ui.clock, &status) << "a status line gives the clock back when it goes";
  p.Key(keys::kEsc);
  WaitForKey(ui, Clock::kCovered);
  // The clock jumps by most of an hour, so a redraw during the covered wait could not go
  // unnoticed.
  p.SetClock({1995, 3, 7, 10, 0, 0, 0});
  p.Key(keys::kEsc);
  WaitForKey(ui, Clock::kCovered);
  EXPECT_EQ(p.Text(0, 47, 8), " 9:05:08") << "a wait under a window that covers the row leaves it";
}

}  // namespace
}  // namespace misadose
