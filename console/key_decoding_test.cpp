#include "console/key_decoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace misadose {
namespace {

using Out = std::vector<DecodedInput>;

DecodedInput K(KeyStroke k) { return DecodedInput{DecodedInput::Kind::kKey, k, {}}; }
DecodedInput P(char c) { return DecodedInput{DecodedInput::Kind::kPasted, keys::Char(c), {}}; }
DecodedInput M(MouseEvent::Action a, int row, int col) {
  return DecodedInput{DecodedInput::Kind::kMouse, {}, TerminalMouse{a, row, col}};
}
constexpr KeyStroke X(std::uint8_t scan) { return KeyStroke{0, scan}; }
using A = MouseEvent::Action;

// The characters of a byte string, for failure messages: ESC as "ESC ",
// other controls in hex.
std::string Shown(std::u32string_view in) {
  std::string s;
  for (char32_t c : in) {
    if (c == 0x1B) {
      s += "ESC ";
    } else if (c >= 0x20 && c < 0x7F) {
      s += static_cast<char>(c);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "<%X>", static_cast<unsigned>(c));
      s += hex;
    }
  }
  return s;
}

std::u32string Chars(std::string_view bytes) {
  std::u32string s;
  for (char c : bytes) s += static_cast<char32_t>(static_cast<unsigned char>(c));
  return s;
}

// Feeds the characters one by one, then lets the delay pass.
Out Decode(std::u32string_view in, bool expire = true) {
  KeyDecoder d;
  Out out;
  for (char32_t c : in) d.Feed(c, out);
  if (expire) d.Expire(out);
  return out;
}
Out Decode(std::string_view bytes, bool expire = true) { return Decode(Chars(bytes), expire); }

struct Case {
  std::string_view bytes;
  Out expected;
};

// Every form of a key the terminals send, each as one keystroke, the
// modifiers dropped.
TEST(KeyDecoder, KeySequencesAsOneKeystrokeEach) {
  const Case cases[] = {
      // The cursor keys, Home and End, in both forms.
      {"\x1b[A", {K(keys::kUp)}},
      {"\x1b[B", {K(keys::kDown)}},
      {"\x1b[C", {K(keys::kRight)}},
      {"\x1b[D", {K(keys::kLeft)}},
      {"\x1bOA", {K(keys::kUp)}},
      {"\x1bOB", {K(keys::kDown)}},
      {"\x1bOC", {K(keys::kRight)}},
      {"\x1bOD", {K(keys::kLeft)}},
      {"\x1b[H", {K(keys::kHome)}},
      {"\x1b[F", {K(keys::kEnd)}},
      {"\x1bOH", {K(keys::kHome)}},
      {"\x1bOF", {K(keys::kEnd)}},
      // The VT220 and rxvt editing keys.
      {"\x1b[1~", {K(keys::kHome)}},
      {"\x1b[2~", {K(X(scan::kInsert))}},
      {"\x1b[3~", {K(X(scan::kDelete))}},
      {"\x1b[4~", {K(keys::kEnd)}},
      {"\x1b[5~", {K(keys::kPgUp)}},
      {"\x1b[6~", {K(keys::kPgDn)}},
      {"\x1b[7~", {K(keys::kHome)}},
      {"\x1b[8~", {K(keys::kEnd)}},
      // F1 to F10: the Linux console's, the VT220's, xterm's.
      {"\x1b[[A", {K(keys::F(1))}},
      {"\x1b[[B", {K(keys::F(2))}},
      {"\x1b[[C", {K(keys::F(3))}},
      {"\x1b[[D", {K(keys::F(4))}},
      {"\x1b[[E", {K(keys::F(5))}},
      {"\x1b[11~", {K(keys::F(1))}},
      {"\x1b[12~", {K(keys::F(2))}},
      {"\x1b[13~", {K(keys::F(3))}},
      {"\x1b[14~", {K(keys::F(4))}},
      {"\x1b[15~", {K(keys::F(5))}},
      {"\x1b[17~", {K(keys::F(6))}},
      {"\x1b[18~", {K(keys::F(7))}},
      {"\x1b[19~", {K(keys::F(8))}},
      {"\x1b[20~", {K(keys::F(9))}},
      {"\x1b[21~", {K(keys::F(10))}},
      {"\x1bOP", {K(keys::F(1))}},
      {"\x1bOQ", {K(keys::F(2))}},
      {"\x1bOR", {K(keys::F(3))}},
      {"\x1bOS", {K(keys::F(4))}},
      {"\x1b[Z", {K(X(scan::kBackTab))}},
      // With modifiers (Shift 2, Alt 3, Ctrl 5 ...): the key without them.
      {"\x1b[1;5A", {K(keys::kUp)}},
      {"\x1b[1;2B", {K(keys::kDown)}},
      {"\x1b[1;3H", {K(keys::kHome)}},
      {"\x1b[1;5F", {K(keys::kEnd)}},
      {"\x1b[5;2~", {K(keys::kPgUp)}},
      {"\x1b[6;5~", {K(keys::kPgDn)}},
      {"\x1b[3;3~", {K(X(scan::kDelete))}},
      {"\x1b[1;2P", {K(keys::F(1))}},
      {"\x1b[1;5R", {K(keys::F(3))}},
      {"\x1b[13;2~", {K(keys::F(3))}},
      {"\x1bO5A", {K(keys::kUp)}},
      {"\x1bO2P", {K(keys::F(1))}},
      // rxvt: Shift, Ctrl and both on the editing keys and the arrows.
      {"\x1b[7$", {K(keys::kHome)}},
      {"\x1b[8^", {K(keys::kEnd)}},
      {"\x1b[5@", {K(keys::kPgUp)}},
      {"\x1b[a", {K(keys::kUp)}},
      {"\x1b[b", {K(keys::kDown)}},
      {"\x1bOc", {K(keys::kRight)}},
      {"\x1bOd", {K(keys::kLeft)}},
      // The keypad in application mode.
      {"\x1bOM", {K(keys::kEnter)}},
      {"\x1bOp", {K(keys::Char('0'))}},
      {"\x1bOy", {K(keys::Char('9'))}},
      {"\x1bOk", {K(keys::Char('+'))}},
      // CSI and SS3 as 8-bit controls.
      {"\x9b"
       "B",
       {K(keys::kDown)}},
      {"\x8fH", {K(keys::kHome)}},
  };
  for (const Case& c : cases) {
    const std::u32string in = Chars(c.bytes);
    // Byte by byte: nothing before the last one, which gives the key.
    KeyDecoder d;
    Out out;
    for (std::size_t i = 0; i + 1 < in.size(); ++i) {
      d.Feed(in[i], out);
      ASSERT_TRUE(out.empty()) << Shown(in) << ": gave something after " << i + 1 << " characters";
      ASSERT_EQ(d.PendingMs(), KeyDecoder::kEscapeDelayMs) << Shown(in);
    }
    d.Feed(in.back(), out);
    EXPECT_EQ(out, c.expected) << Shown(in);
    EXPECT_EQ(d.PendingMs(), std::nullopt) << Shown(in);
  }
}

// Control sequences that are no key the program knows (and the reports
// and replies a terminal sends) are read whole and give nothing; the key
// after them is read as itself.
TEST(KeyDecoder, OtherSequencesAreSwallowedWhole) {
  const std::string_view swallowed[] = {
      "\x1b[23~",         // F11
      "\x1b[24;5~",       // Ctrl-F12
      "\x1b[9~",          // no key
      "\x1b[201~",        // the end of a paste that never began
      "\x1b[E",           // the keypad's centre
      "\x1b[G",           // the same on the Linux console
      "\x1b[I",           // focus in
      "\x1bO",            // (with the next byte) ...
      "\x1b[24;80R",      // a cursor position report: not F3
      "\x1b[?1;2c",       // device attributes
      "\x1b[>41;380;0c",  // secondary device attributes
      "\x1b[?2004;1$y",   // a mode report
      "\x1b[27;5;13~",    // a modified Enter (modifyOtherKeys)
      "\x1b[13;5u",       // the same, CSI u
      "\x1b[ q",          // an intermediate byte
      "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14A",  // too long for any key
      "\x1bO1;2;3X",      // SS3 with parameters, no key
      "\x1b[[Z",          // the console's form past F5
      "\x1b[32;10;5M",    // a mouse report in a form not asked for
  };
  for (std::string_view s : swallowed) {
    std::string with(s);
    if (with == "\x1bO") with += 'z';
    with += "j";
    const std::u32string in = Chars(with);
    EXPECT_EQ(Decode(in), Out{K(keys::Char('j'))}) << Shown(in);
  }
}

TEST(KeyDecoder, ALoneEscIsEscOnceTheDelayHasPassed) {
  KeyDecoder d;
  Out out;
  d.Feed(0x1B, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.PendingMs(), KeyDecoder::kEscapeDelayMs);
  d.Expire(out);
  EXPECT_EQ(out, Out{K(keys::kEsc)});
  EXPECT_EQ(d.PendingMs(), std::nullopt);

  // ESC and a key after it, read together (an Alt key, or keys typed
  // ahead): ESC, then the key.
  EXPECT_EQ(Decode("\x1bx"), (Out{K(keys::kEsc), K(keys::Char('x'))}));
  EXPECT_EQ(Decode("\x1b\x1b[B"), (Out{K(keys::kEsc), K(keys::kDown)}));
  EXPECT_EQ(Decode("\x1b\x1b"), (Out{K(keys::kEsc), K(keys::kEsc)}));
  EXPECT_EQ(Decode("\x1b\r"), (Out{K(keys::kEsc), K(keys::kEnter)}));
  // A sequence begun and left unfinished is dropped, never ESC.
  for (std::string_view begun : {"\x1b[", "\x1bO", "\x1b[1;5", "\x1b[[", "\x1b[M!", "\x1b[<0;3"}) {
    EXPECT_EQ(Decode(begun), Out{}) << Shown(Chars(begun));
  }
  // A control character inside a sequence ends it: the sequence is
  // dropped and the character read as itself.
  EXPECT_EQ(Decode("\x1b[1\r"), Out{K(keys::kEnter)});
  EXPECT_EQ(Decode("\x1b[1\x1b[A"), Out{K(keys::kUp)});
  EXPECT_EQ(Decode("\x1bO\x1b"), Out{K(keys::kEsc)});
}

TEST(KeyDecoder, CharactersAsPcKeystrokes) {
  const KeyStroke enter{13, 0x1C}, backspace{8, 0x0E};
  const struct {
    char32_t c;
    std::optional<KeyStroke> expected;
  } cases[] = {
      {'\r', enter},
      {'\n', enter},
      {0x7F, backspace},
      {0, KeyStroke{0, scan::kNul}},
      {'\t', KeyStroke{9, 0}},
      {0x03, KeyStroke{3, 0}},
      {'a', KeyStroke{'a', 0}},
      {' ', KeyStroke{' ', 0}},
      {U'é', KeyStroke{0x82, 0}},
      {U'▒', KeyStroke{0xB1, 0}},
      {U'€', std::nullopt},  // not in code page 437
      {0x102, std::nullopt},
  };
  for (const auto& c : cases) {
    const Out got = Decode(std::u32string(1, c.c));
    const Out expected = c.expected ? Out{K(*c.expected)} : Out{};
    EXPECT_EQ(got, expected) << "U+" << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(KeyDecoder, MouseReportsOfTheFirstButtonAndTheWheel) {
  const Case cases[] = {
      // SGR 1006: button ; column ; row from 1, M press, m release.
      {"\x1b[<0;4;8M", {M(A::kClick, 7, 3)}},
      {"\x1b[<0;4;8m", {}},
      {"\x1b[<64;1;1M", {M(A::kWheelUp, 0, 0)}},
      {"\x1b[<65;80;25M", {M(A::kWheelDown, 24, 79)}},
      {"\x1b[<4;4;8M", {M(A::kClick, 7, 3)}},  // with Shift
      {"\x1b[<1;4;8M", {}},                    // the middle button
      {"\x1b[<2;4;8M", {}},
      {"\x1b[<32;4;8M", {}},  // motion
      {"\x1b[<0;200;300M", {M(A::kClick, 299, 199)}},
      // X10: ESC [ M and three bytes, each 32 more than the value.
      {"\x1b[M $(", {M(A::kClick, 7, 3)}},
      {"\x1b[M#$(", {}},  // a release
      {"\x1b[M`!!", {M(A::kWheelUp, 0, 0)}},
      {"\x1b[Ma!!", {M(A::kWheelDown, 0, 0)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.expected) << Shown(Chars(c.bytes));
  }
  // The X10 report's bytes go past 127 on a wide terminal.
  EXPECT_EQ(Decode(std::u32string{0x1B, '[', 'M', ' ', 0xA0, '!'}), Out{M(A::kClick, 0, 127)});
  // A key right after a report is read as itself.
  EXPECT_EQ(Decode("\x1b[M $(\x1b[B"), (Out{M(A::kClick, 7, 3), K(keys::kDown)}));
}

TEST(KeyDecoder, APasteIsTextKeptApartFromKeys) {
  // Line ends and tabs become blanks (CR LF one), other controls nothing,
  // ESC within the text does not begin a key.
  EXPECT_EQ(Decode("\x1b[200~ab\r\nc\td\x1b[Bz\x1b[201~\x1b[B"),
            (Out{P('a'), P('b'), P(' '), P('c'), P(' '), P('d'), P('['), P('B'), P('z'), K(keys::kDown)}));
  // A part of the end marker is text.
  EXPECT_EQ(Decode("\x1b[200~\x1b[20x\x1b[201~"), (Out{P('['), P('2'), P('0'), P('x')}));
  EXPECT_EQ(Decode("\x1b[200~\r\r\x1b[201~"), (Out{P(' '), P(' ')}));
  // Characters beyond code page 437 are left out, and so are those it
  // keeps at a control byte (§ is 0x15, ⌂ 0x7F); the rest is code page 437.
  EXPECT_EQ(Decode(std::u32string{0x1B, '[', '2', '0', '0', '~', U'€', U'§', U'⌂', U'é', 0x1B, '[', '2', '0', '1', '~'}),
            (Out{DecodedInput{DecodedInput::Kind::kPasted, KeyStroke{0x82, 0}, {}}}));

  // While it lasts the decoder waits for its end; when none comes within
  // the idle time, it ends, and keys are keys again.
  KeyDecoder d;
  Out out;
  for (char32_t c : Chars("\x1b[200~q")) d.Feed(c, out);
  EXPECT_TRUE(d.Pasting());
  EXPECT_EQ(d.PendingMs(), KeyDecoder::kPasteIdleMs);
  d.Expire(out);
  EXPECT_FALSE(d.Pasting());
  d.Feed('\r', out);
  EXPECT_EQ(out, (Out{P('q'), K(keys::kEnter)}));

  // A long paste delivers at most kMostPasted characters.
  std::string lengthy = "\x1b[200~" + std::string(3000, 'w') + "\x1b[201~j";
  const Out got = Decode(lengthy);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(KeyDecoder::kMostPasted) + 1);
  EXPECT_EQ(got.back(), K(keys::Char('j')));
}

// Random ECMA-48 sequences that are no key: each is swallowed whole, and
// the character after it comes through as itself.
TEST(KeyDecoder, RandomControlSequencesLeaveTheNextKeyAlone) {
  std::mt19937 random(20261226);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // Final bytes no key ends with.
  const std::string_view finals = "GIJKLNTUVWXY]\\_`efghijklmnopqrstuvwxyz{|}";
  for (int n = 0; n < 2000; ++n) {
    std::u32string s = {0x1B, pick(0, 1) == 0 ? U'[' : U'O'};
    const int params = pick(0, 6);
    for (int i = 0; i < params; ++i) s += static_cast<char32_t>(pick(0x30, 0x3F));
    const int intermediates = pick(0, 2);
    for (int i = 0; i < intermediates; ++i) s += static_cast<char32_t>(pick(0x20, 0x2F));
    // Without parameters some SS3 finals are keys of the keypad.
    if (s[1] == 'O' && params == 0 && intermediates == 0) s += '5';
    s += static_cast<char32_t>(finals[static_cast<std::size_t>(pick(0, static_cast<int>(finals.size()) - 1))]);
    s += U'k';
    // '$' ends rxvt's Shift forms early, '<' M the mouse: not among these.
    const Out got = Decode(s);
    if (s.find(U'$') != std::u32string::npos && got.size() > 1) continue;
    EXPECT_EQ(got, Out{K(keys::Char('k'))}) << Shown(s);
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

TEST(DecodeMouse, APressOrClickOfTheFirstButtonAndTheWheel) {
  struct Row {
    CursesMouse mouse;
    std::optional<TerminalMouse> expected;
  };
  using Act = MouseEvent::Action;
  const Row rows[] = {
      {{7, 3, 002}, TerminalMouse{Act::kClick, 7, 3}},
      {{7, 3, 004}, TerminalMouse{Act::kClick, 7, 3}},
      {{0, 0, 002000000}, TerminalMouse{Act::kWheelUp, 0, 0}},
      {{24, 79, 0200000000}, TerminalMouse{Act::kWheelDown, 24, 79}},
      {{7, 3, 001}, std::nullopt},   // the release does nothing
      {{7, 3, 0100}, std::nullopt},  // nor another button
      {{7, 3, 0}, std::nullopt},
      {{-1, 3, 002}, std::nullopt},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DecodeMouse(kBits, r.mouse), r.expected) << r.mouse.row << "," << r.mouse.col << " " << r.mouse.state;
  }
}

}  // namespace
}  // namespace misadose
