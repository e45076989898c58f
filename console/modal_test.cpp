#include "console/modal.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/headless_platform.h"

namespace misadose {
namespace {

// Counts the redraws the waits ask of it.
struct CountingClock final : ClockFace {
  void Show() override { ++shown; }
  int shown = 0;
};

class ModalTest : public ::testing::Test {
 protected:
  ModalTest() { ui.clock = &clock; }
  HeadlessPlatform p;
  Ui ui{p};
  CountingClock clock;
};

TEST_F(ModalTest, RunModalHandsOverEveryKeyUntilTheHandlerIsDone) {
  p.Keys({keys::kDown, keys::Char('x'), keys::kEsc, keys::kEnter});
  std::vector<KeyStroke> seen;
  RunModal(ui, [&](KeyStroke k) {
    seen.push_back(k);
    return k.Code() == KeyEsc ? Step::kDone : Step::kStay;
  });
  EXPECT_EQ(seen, (std::vector<KeyStroke>{keys::kDown, keys::Char('x'), keys::kEsc}));
  EXPECT_FALSE(p.ScriptEmpty()) << "the key after the last one handled stays waiting";
}

TEST_F(ModalTest, EveryPassOfTheWaitRedrawsTheClockUnlessItIsCovered) {
  p.Idle(1000);
  p.Idle(1000);
  p.Key(keys::kEsc);
  WaitForKey(ui);
  EXPECT_EQ(clock.shown, 3) << "two passes without a key and the one that found it";
  p.Idle(1000);
  p.Key(keys::kEsc);
  WaitForKey(ui, Clock::kCovered);
  EXPECT_EQ(clock.shown, 3);
  ui.clock = nullptr;
  p.Key(keys::kEsc);
  EXPECT_EQ(WaitForKey(ui).Code(), KeyEsc) << "without a clock face the wait still waits";
}

TEST_F(ModalTest, AnyKeyButTheNulKeyEndsAnAnyKeyWait) {
  p.Keys({keys::kCtrl2, keys::kCtrl2, KeyStroke{0, 0}, keys::kEsc});
  WaitForAnyKey(ui, Clock::kShown);
  EXPECT_EQ(ui.keyboard.ReadKey(), keys::kEsc) << "scan code 0 is a key (0x80); only the NUL key is not";
  p.Keys({keys::kCtrl2, keys::Char('q'), keys::kEnter});
  WaitForAnyKey(ui, Clock::kShown);
  EXPECT_EQ(ui.keyboard.ReadKey(), keys::kEnter);
}

TEST_F(ModalTest, TimedWaitsCountChangesOfTheSecondAndLeaveKeysWaiting) {
  p.SetClock({1995, 3, 7, 9, 5, 7, 40});
  p.Key(keys::kEsc);
  WaitSeconds(ui, 2);
  EXPECT_EQ(p.ElapsedMs(), 1600u) << "to :08, then :09";
  EXPECT_EQ(clock.shown, 0) << "this wait shows no time";
  EXPECT_EQ(p.KeyPolls(), 0) << "nor does it look at the keyboard";
  WaitSecondsShowingTime(ui, 4);
  EXPECT_EQ(p.ElapsedMs(), 5600u);
  EXPECT_GE(clock.shown, 4);
  EXPECT_EQ(ui.keyboard.ReadKey(), keys::kEsc);
}

}  // namespace
}  // namespace misadose
