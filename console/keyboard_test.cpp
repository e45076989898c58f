#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "console/ui.h"

namespace misadose {
namespace {

TEST(Keyboard, ExtendedKeysFoldIntoOneCode) {
  struct Case {
    KeyStroke stroke;
    std::uint8_t code;
  };
  // A nonzero character is the code whatever the scan: {3, 0x2E} gives 3. Codes are not unique,
  // since {0xBA, 0} and kUp both give 0xBA, so the loop compares the whole stroke too.
  const Case cases[] = {
      {keys::kUp, 0xBA},     {keys::kDown, 0xC2},     {keys::kEnter, 13},     {keys::kEsc, 27},
      {keys::kPgUp, 0xBB},   {keys::kPgDn, 0xC3},     {keys::kHome, 0xB9},    {keys::kEnd, 0xC1},
      {keys::kLeft, 0xBD},   {keys::kRight, 0xBF},    {keys::F(1), 0xAD},     {keys::F(10), 0xB6},
      {keys::kCtrl2, 0},     {KeyStroke{0, 0}, 0x80}, {KeyStroke{0, 0x0F}, 0x81},
      {keys::Char('a'), 'a'}, {KeyStroke{0xBA, 0}, 0xBA},  // Alt+186 on the keypad acts as cursor up
      {KeyStroke{3, 0x2E}, 3},
  };
  HeadlessPlatform p;
  Keyboard kb(p);
  for (const Case& c : cases) p.Key(c.stroke);
  for (const Case& c : cases) {
    ASSERT_TRUE(kb.KeyPressed());
    const KeyStroke k = kb.ReadKey();
    EXPECT_EQ(k, c.stroke) << "the keystroke as it came";
    EXPECT_EQ(k.Code(), c.code) << "scan " << int(c.stroke.scan);
  }
}

TEST(Keyboard, KeyPressedLeavesTheKeyWaiting) {
  HeadlessPlatform p;
  Keyboard kb(p);
  // The idle spell answers the first KeyPressed with false; once Esc is taken the script is empty,
  // and a further call throws.
  p.Idle(10);
  p.Key(keys::kEsc);
  EXPECT_FALSE(kb.KeyPressed());
  EXPECT_TRUE(kb.KeyPressed());
  EXPECT_TRUE(kb.KeyPressed());
  EXPECT_EQ(kb.ReadKey().Code(), KeyEsc);
  EXPECT_THROW(kb.KeyPressed(), ScriptExhausted);
}

TEST(Keyboard, BreakEndsTheRunOnlyWhileEnabled) {
  HeadlessPlatform p;
  Keyboard kb(p);
  p.Break();
  p.Key(keys::kEsc);
  p.Break();
  // This Esc is never reached: were the break ignored, KeyPressed would return true and the
  // expected throw would be missing.
  p.Key(keys::kEsc);
  EXPECT_TRUE(kb.KeyPressed()) << "before EnableBreak a break is ignored";
  EXPECT_EQ(kb.ReadKey().Code(), KeyEsc);
  kb.EnableBreak();
  EXPECT_THROW(kb.KeyPressed(), BreakExit);
}

TEST(Keyboard, ConsoleWriteFormFeedErasesTheDisplay) {
  HeadlessPlatform p;
  Keyboard kb(p);
  for (Cell& c : p.Cells()) c = Cell{'#', 0x70};
  p.SetCursor(9, 9);
  kb.ConsoleWrite('\f');
  EXPECT_EQ(p.Text(12), std::string(80, ' '));
  EXPECT_EQ(p.Attrs(24), std::string(80, '.'));
  EXPECT_EQ(p.CursorRow(), 0);
  EXPECT_EQ(p.CursorCol(), 0);
}

// A display that notes, at each showing, the character in its top-left
// cell, and an input source that takes in all the keys of a burst at once
// (as a terminal does with keys typed ahead), noting each wait.
struct Device final : Display, InputSource {
  std::string log;
  std::vector<std::deque<KeyStroke>> bursts;
  std::deque<KeyStroke> queued;

  void Present() override { log += std::string("show ") + static_cast<char>(At(0, 0).ch) + "; "; }
  bool InputQueued() const override { return !queued.empty(); }
  // Takes in one whole burst per wait, and only when the last is used up.
  bool KeyWaiting() override {
    log += "wait; ";
    if (queued.empty() && !bursts.empty()) {
      queued = bursts.front();
      bursts.erase(bursts.begin());
    }
    return !queued.empty();
  }
  Input TakeInput() override {
    // Spins forever once the bursts run out, so a test must not read more keys than it supplies.
    while (queued.empty() && !KeyWaiting()) {
    }
    const KeyStroke k = queued.front();
    queued.pop_front();
    log += "take; ";
    return k;
  }
  ClockTime Now() override { return {}; }
  void Sleep(std::uint32_t) override { log += "sleep; "; }
  void Bell() override {}
};

TEST(Keyboard, ShowsTheDisplayBeforeEachWaitButNotBetweenKeysTakenInAtOnce) {
  Device d;
  Keyboard kb(d);
  d.bursts = {{keys::kUp, keys::kDown}, {keys::kEsc}};
  d.At(0, 0).ch = 'a';
  ASSERT_TRUE(kb.KeyPressed());
  d.At(0, 0).ch = 'b';
  EXPECT_EQ(kb.ReadKey(), keys::kUp);
  d.At(0, 0).ch = 'c';
  ASSERT_TRUE(kb.KeyPressed()) << "the second key of the burst waits already";
  EXPECT_EQ(kb.ReadKey(), keys::kDown);
  d.At(0, 0).ch = 'd';
  EXPECT_EQ(kb.ReadInput().key, keys::kEsc);
  // 'b' and 'c' never show because kDown is still queued then; 'd' does, the queue being empty.
  EXPECT_EQ(d.log, "show a; wait; take; take; show d; wait; take; ")
      << "what was drawn before a wait shows; keys typed ahead are answered without a showing between";
}

TEST(Keyboard, TheUisSleepShowsTheDisplayFirst) {
  Device d;
  Ui ui(d);
  d.At(0, 0).ch = 'z';
  ui.Sleep(5);
  EXPECT_EQ(d.log, "show z; sleep; ");
}

}  // namespace
}  // namespace misadose
