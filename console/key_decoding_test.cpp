#include "console/key_decoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace misadose {
namespace {

// Key codes numbered as ncurses numbers them, so that a key code and a
// character of the same number (KEY_DOWN and U+0102) both occur.
constexpr CursesKeyCodes kCodes = [] {
  CursesKeyCodes k;
  k.down = 0402;
  k.up = 0403;
  k.left = 0404;
  k.right = 0405;
  k.home = 0406;
  k.backspace = 0407;
  k.f1 = 0411;
  k.del = 0512;
  k.insert = 0513;
  k.pageDown = 0522;
  k.pageUp = 0523;
  k.enter = 0527;
  k.keypadHome = 0534;
  k.keypadPageUp = 0535;
  k.keypadEnd = 0537;
  k.keypadPageDown = 0540;
  k.backTab = 0541;
  k.end = 0550;
  return k;
}();

CursesInput Code(std::uint32_t c) { return CursesInput{true, c}; }
CursesInput Char(std::uint32_t c) { return CursesInput{false, c}; }

struct Case {
  CursesInput input;
  std::optional<KeyStroke> expected;
};

TEST(DecodeKey, KeyCodesAndCharactersAsPcKeystrokes) {
  const KeyStroke enter{13, 0x1C}, backspace{8, 0x0E};
  const Case cases[] = {
      // The cursor keys and their kin: character 0 and the scan code.
      {Code(0402), KeyStroke{0, scan::kDown}},
      {Code(0403), KeyStroke{0, scan::kUp}},
      {Code(0404), KeyStroke{0, scan::kLeft}},
      {Code(0405), KeyStroke{0, scan::kRight}},
      {Code(0406), KeyStroke{0, scan::kHome}},
      {Code(0550), KeyStroke{0, scan::kEnd}},
      {Code(0523), KeyStroke{0, scan::kPgUp}},
      {Code(0522), KeyStroke{0, scan::kPgDn}},
      {Code(0513), KeyStroke{0, scan::kInsert}},
      {Code(0512), KeyStroke{0, scan::kDelete}},
      {Code(0541), KeyStroke{0, scan::kBackTab}},
      // The keypad's corners are Home, PgUp, End and PgDn.
      {Code(0534), KeyStroke{0, scan::kHome}},
      {Code(0535), KeyStroke{0, scan::kPgUp}},
      {Code(0537), KeyStroke{0, scan::kEnd}},
      {Code(0540), KeyStroke{0, scan::kPgDn}},
      // F1 to F10; F11 and codes the program does not know are nothing.
      {Code(0411), KeyStroke{0, scan::kF1}},
      {Code(0411 + 9), KeyStroke{0, 0x44}},
      {Code(0411 + 10), std::nullopt},
      {Code(0777), std::nullopt},
      // Enter and Backspace, however they come.
      {Code(0527), enter},
      {Char('\r'), enter},
      {Char('\n'), enter},
      {Code(0407), backspace},
      {Char(0x7F), backspace},
      // ESC, the NUL key (scan code 3) and the other control characters.
      {Char(27), KeyStroke{27, 0x01}},
      {Char(0), KeyStroke{0, scan::kNul}},
      {Char('\t'), KeyStroke{9, 0}},
      {Char(0x03), KeyStroke{3, 0}},
      // Characters as their code page 437 bytes; none for one it lacks.
      {Char('a'), KeyStroke{'a', 0}},
      {Char(' '), KeyStroke{' ', 0}},
      {Char(0xE9), KeyStroke{0x82, 0}},    // é
      {Char(0x2592), KeyStroke{0xB1, 0}},  // ▒
      {Char(0x20AC), std::nullopt},        // €
      {Char(0x102), std::nullopt},         // Ă, numbered as the key code of Down
  };
  for (const Case& c : cases) {
    const std::optional<KeyStroke> got = DecodeKey(kCodes, c.input);
    char what[32];
    std::snprintf(what, sizeof what, c.input.keyCode ? "key code 0%o" : "character U+%04X", c.input.value);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << what;
    if (!got) continue;
    EXPECT_EQ(got->ch, c.expected->ch) << what;
    EXPECT_EQ(got->scan, c.expected->scan) << what;
  }
}

}  // namespace
}  // namespace misadose

namespace misadose {
namespace {

// curses' bits as ncurses 6 numbers them (mouse version 2).
constexpr CursesMouseBits kBits = [] {
  CursesMouseBits b;
  b.press = 002;
  b.click = 004;
  b.wheelUp = 002000000;
  b.wheelDown = 0200000000;
  return b;
}();

TEST(DecodeMouse, APressOrClickOfTheFirstButtonAndTheWheelOnTheScreen) {
  struct Row {
    CursesMouse mouse;
    std::optional<MouseEvent> expected;
  };
  using A = MouseEvent::Action;
  const Row rows[] = {
      {{7, 3, 002}, MouseEvent{A::kClick, 7, 3}},
      {{7, 3, 004}, MouseEvent{A::kClick, 7, 3}},
      {{0, 0, 002000000}, MouseEvent{A::kWheelUp, 0, 0}},
      {{24, 79, 0200000000}, MouseEvent{A::kWheelDown, 24, 79}},
      {{7, 3, 001}, std::nullopt},      // the release does nothing
      {{7, 3, 0100}, std::nullopt},     // nor another button
      {{7, 3, 0}, std::nullopt},
      {{25, 3, 002}, std::nullopt},     // below the 25 rows of a larger terminal
      {{3, 80, 002}, std::nullopt},     // right of the 80 columns
      {{-1, 3, 002}, std::nullopt},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DecodeMouse(kBits, r.mouse), r.expected) << r.mouse.row << "," << r.mouse.col << " " << r.mouse.state;
  }
}

}  // namespace
}  // namespace misadose
