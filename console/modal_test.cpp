/*
 * Checks how the console's waits end, what they hand to a handler, when they redraw the clock face
 * and how time passes meanwhile. The fixture's tests queue keys, mouse events and idle steps on a
 * headless platform before the wait starts. The wait takes them in that order, so a script has to
 * hold an input that ends it, and a key left over shows where it stopped. A separate input source
 * that answers polls at once exercises the resting path, and the mouse mapping is tested as plain
 * functions.
 */
#include "console/modal.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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
  // `ui` is built on `p`, so `p` has to be declared before it. The clock face is attached here in
  // the body, once all three members exist, and a test may later set the pointer to null.
  ModalTest() { ui.clock = &clock; }
  HeadlessPlatform p;
  Ui ui{p};
  CountingClock clock;
};

TEST_F(ModalTest, RunModalHandsOverEveryKeyUntilTheHandlerIsDone) {
  p.Keys({keys::kDown, keys::Char('x'), keys::kEsc, keys::kEnter});
  std::vector<KeyStroke> seen;
  // This overload passes an empty key help and no Find, so no key is held back from the handler.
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
  // The face is redrawn before each poll, so the pass that finds the key counts as well: 2 + 1 =
  // 3.
  EXPECT_EQ(clock.shown, 3) << "two passes without a key and the one that found it";
  p.Idle(1000);
  p.Key(keys::kEsc);
  WaitForKey(ui, Clock::kCovered);
  EXPECT_EQ(clock.shown, 3);
  ui.clock = nullptr;
  p.Key(keys::kEsc);
  EXPECT_EQ(WaitForKey(ui).Code(), KeyEsc) << "without a clock face the wait still waits";
}

// A source that breaks its contract: no input waits until its clock, which
// moves only when it is slept, has moved `keyAfterMs`, and KeyWaiting says
// no at once. The wait must rest between polls, not spin.
class NeverWaits final : public Display, public InputSource {
 public:
  explicit NeverWaits(std::uint32_t keyAfterMs) : keyAfterMs_(keyAfterMs) {}
  void Present() override {}
  bool KeyWaiting() override {
    // The limit turns an endless spin into a failed test: without rests `sleptMs` would stay 0 and
    // the key would never come.
    if (++polls > 1'000'000) throw std::runtime_error("the wait spins");
    return sleptMs >= keyAfterMs_;
  }
  Input TakeInput() override { return keys::kEnter; }
  ClockTime Now() override {
    ClockTime t;
    // A rest of 10 ms moves the hundredths by one. The wait still sees the clock standing still,
    // because it compares the times just before and just after a poll, and the rest comes after
    // that comparison.
    t.second = static_cast<int>(sleptMs / 1000 % 60);
    t.hundredths = static_cast<int>(sleptMs / 10 % 100);
    return t;
  }
  void Sleep(std::uint32_t ms) override { sleptMs += ms; }
  void Bell() override {}
  int polls = 0;
  std::uint64_t sleptMs = 0;

 private:
  std::uint32_t keyAfterMs_;
};

TEST(WaitForInput, RestsBetweenPollsOfASourceThatAnswersAtOnceWithItsClockStill) {
  NeverWaits source(1000);
  Ui ui(source);
  EXPECT_EQ(WaitForKey(ui).Code(), KeyEnter);
  EXPECT_GE(source.sleptMs, 1000u);
  // The first poll is followed by no rest and each later one by 10 ms, so 1000 ms have been slept
  // after poll 101 and poll 102 finds the key, within the limit of 100 + 3.
  EXPECT_LE(source.polls, static_cast<int>(1000 / kPollRestMs) + 3) << "one rest a poll, after the second";
}

TEST_F(ModalTest, AWaitOfASourceThatKeepsItsContractNeverSleeps) {
  // The headless clock moves only as the script says: each idle poll moves
  // it, as a wait to the next second would.
  p.Idle(400);
  // One millisecond can be too little to show in a clock of hundredths. That makes at most one
  // still poll, and rests begin only at the second in a row; the 600 ms step then resets the
  // count.
  p.Idle(1);
  p.Idle(600);
  p.Key(keys::kEsc);
  EXPECT_EQ(WaitForKey(ui).Code(), KeyEsc);
  EXPECT_EQ(p.SleptMs(), 0u);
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
  // Queued before both timed waits and read after them, so a wait that took keys would be caught.
  p.Key(keys::kEsc);
  WaitSeconds(ui, 2);
  // From 7.40 s the first sleep is 1000 - 7400 % 1000 = 600 ms and the second a full 1000 ms.
  EXPECT_EQ(p.ElapsedMs(), 1600u) << "to :08, then :09";
  EXPECT_EQ(clock.shown, 0) << "this wait shows no time";
  EXPECT_EQ(p.KeyPolls(), 0) << "nor does it look at the keyboard";
  WaitSecondsShowingTime(ui, 4);
  // This wait starts exactly on a second, so its four changes take 4 x 1000 ms on top of the 1600.
  EXPECT_EQ(p.ElapsedMs(), 5600u);
  EXPECT_GE(clock.shown, 4);
  EXPECT_EQ(ui.keyboard.ReadKey(), keys::kEsc);
}


TEST_F(ModalTest, AHandlerOfKeysIsHandedNoMouseOneOfInputsEverything) {
  p.Click(7, 3);
  p.Key(keys::kDown);
  p.Wheel(8, 4, true);
  p.Key(keys::kEsc);
  std::vector<KeyStroke> keysSeen;
  RunModal(ui, [&](KeyStroke k) {
    keysSeen.push_back(k);
    return k.Code() == KeyEsc ? Step::kDone : Step::kStay;
  });
  EXPECT_EQ(keysSeen, (std::vector<KeyStroke>{keys::kDown, keys::kEsc}));

  p.Click(7, 3);
  p.Key(keys::kDown);
  p.Wheel(8, 4, true);
  p.Key(keys::kEsc);
  std::vector<Input> seen;
  // A keystroke converts to an Input, so this lambda would also pass as a handler of keys.
  // RunModal tests for a handler of inputs first, which is why the mouse events arrive here.
  RunModal(ui, [&](const Input& in) {
    seen.push_back(in);
    return in.IsKey() && in.key.Code() == KeyEsc ? Step::kDone : Step::kStay;
  });
  const std::vector<Input> expected = {MouseEvent{MouseEvent::Action::kClick, 7, 3}, keys::kDown,
                                       MouseEvent{MouseEvent::Action::kWheelUp, 8, 4}, keys::kEsc};
  EXPECT_EQ(seen, expected);
}

TEST_F(ModalTest, AClickPassesAnAnyKeyWaitAndTheWheelDoesNot) {
  p.Wheel(3, 3, false);
  p.Wheel(3, 3, true);
  p.Click(24, 79);
  p.Key(keys::kEsc);
  WaitForAnyKey(ui, Clock::kShown);
  EXPECT_EQ(WaitForKey(ui).Code(), KeyEsc) << "the click passed the wait; the key after it waits";
}

// F1 shows the screen's key help over it until the next key, which does
// nothing else; the screen, its window and the cursor are then as they were.
TEST_F(ModalTest, F1ShowsTheKeyHelpAndTheNextKeyOnlyClosesIt) {
  static constexpr std::string_view kHelp[] = {"Up, Down     move", "ESC          goes back"};
  // A screen: a window with something in it, and another one selected on
  // top of it without a repaint, whose saved picture is therefore stale.
  ui.windows.OpenWindow(Rect{0, 0, 24, 79}, false);
  ui.screen.PutString("background", 12, 30, kAttrNormal);
  ScopedWindow lower(ui.windows, Rect{8, 10, 16, 69}, true, "Lower");
  ScopedWindow upper(ui.windows, Rect{2, 2, 4, 20}, true, "Upper");
  ui.windows.SelectWindow(lower.handle(), false);
  // This text lies on screen row 12, partly under the help window, which is 6 rows by 31 columns
  // and covers rows 9 to 14 from column 24. Restoring from a stale saved picture would therefore
  // show up in the cell comparison.
  ui.screen.PutString("drawn in the lower window", 3, 5, kAttrSelected);
  ui.windows.SelectWindow(upper.handle(), false);
  ui.screen.SetWindowCursor(0, 3);
  const ScreenCells before = p.Cells();
  const Rect window = ui.screen.Window();
  const Position cursor = ui.screen.Cursor();
  const std::vector<WindowOutline> outlines = ui.windows.Outlines();

  std::string shown;
  std::vector<WindowOutline> whileShown;
  p.Key(keys::F(1));
  // Runs between F1 and the NUL key, while the help's own wait is polling, so it captures the
  // screen with the help still open.
  p.Then([&] {
    shown = p.Rows(0, kRows - 1);
    whileShown = ui.windows.Outlines();
  });
  p.Key(keys::kCtrl2);  // the NUL key does not close it
  p.Key(keys::kEnter);  // this does, and is not handed over
  p.Key(keys::kEsc);
  std::vector<KeyStroke> handled;
  RunModal(
      ui,
      [&](KeyStroke k) {
        handled.push_back(k);
        return k.Code() == KeyEsc ? Step::kDone : Step::kStay;
      },
      kHelp);
  EXPECT_EQ(handled, std::vector<KeyStroke>{keys::kEsc});
  EXPECT_NE(shown.find("Keys"), std::string::npos) << shown;
  EXPECT_NE(shown.find("║ Up, Down     move"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Any key closes this window."), std::string::npos) << shown;
  ASSERT_EQ(whileShown.size(), outlines.size() + 1);
  EXPECT_EQ(whileShown.back().title, "Keys");
  EXPECT_GE(whileShown.back().outer.top, 1) << "row 0 stays the clock's";
  EXPECT_TRUE(p.Cells() == before) << p.Rows(0, kRows - 1);
  EXPECT_EQ(ui.screen.Window(), window);
  EXPECT_EQ(ui.screen.Cursor(), cursor);
  EXPECT_EQ(ui.windows.Outlines(), outlines);
}

TEST_F(ModalTest, WithoutAKeyHelpF1IsTheScreensToHandle) {
  p.Keys({keys::F(1), keys::kEsc});
  std::vector<KeyStroke> handled;
  RunModal(ui, [&](KeyStroke k) {
    handled.push_back(k);
    return k.Code() == KeyEsc ? Step::kDone : Step::kStay;
  });
  EXPECT_EQ(handled, (std::vector<KeyStroke>{keys::F(1), keys::kEsc}));
}

TEST(ModalMouse, TheWheelOverAListIsUpOrDownAndAClickNamesItsRow) {
  // Top, left, bottom and right, all inclusive: the cells (5, 10) and (9, 30) used below are the
  // corners that still count as inside. A click on row 7 gives 7 - 5 = 2.
  const Rect list{5, 10, 9, 30};
  struct Case {
    Input in;
    KeyStroke key;
    std::optional<int> row;
  };
  const Case cases[] = {
      {keys::kPgDn, keys::kPgDn, std::nullopt},
      {MouseEvent{MouseEvent::Action::kWheelUp, 5, 10}, keys::kUp, std::nullopt},
      {MouseEvent{MouseEvent::Action::kWheelDown, 9, 30}, keys::kDown, std::nullopt},
      {MouseEvent{MouseEvent::Action::kWheelDown, 10, 30}, keys::kCtrl2, std::nullopt},  // below the list
      {MouseEvent{MouseEvent::Action::kWheelUp, 7, 31}, keys::kCtrl2, std::nullopt},
      {MouseEvent{MouseEvent::Action::kClick, 7, 20}, keys::kCtrl2, 2},
      {MouseEvent{MouseEvent::Action::kClick, 5, 10}, keys::kCtrl2, 0},
      {MouseEvent{MouseEvent::Action::kClick, 4, 20}, keys::kCtrl2, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyOf(c.in, list), c.key);
    EXPECT_EQ(ClickedRow(c.in, list), c.row);
  }
}
}  // namespace
}  // namespace misadose
