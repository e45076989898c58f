#include "console/keyboard.h"

#include <gtest/gtest.h>

#include "console/headless_platform.h"

namespace misadose {
namespace {

TEST(Keyboard, ExtendedKeysFoldIntoOneCode) {
  struct Case {
    KeyStroke stroke;
    std::uint8_t code;
  };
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

}  // namespace
}  // namespace misadose
