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

// A byte string, for failure messages: ESC as "ESC ", other controls and
// bytes past ASCII in hex.
std::string Shown(std::string_view in) {
  std::string s;
  for (char ch : in) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0x1B) {
      s += "ESC ";
    } else if (c >= 0x20 && c < 0x7F) {
      s += static_cast<char>(c);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "<%02X>", static_cast<unsigned>(c));
      s += hex;
    }
  }
  return s;
}

// A code point in UTF-8.
std::string Utf8(char32_t c) {
  std::string s;
  auto put = [&](unsigned v) { s += static_cast<char>(v); };
  if (c < 0x80) {
    put(static_cast<unsigned>(c));
  } else if (c < 0x800) {
    put(0xC0 | static_cast<unsigned>(c >> 6));
    put(0x80 | static_cast<unsigned>(c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | static_cast<unsigned>(c >> 12));
    put(0x80 | static_cast<unsigned>((c >> 6) & 0x3F));
    put(0x80 | static_cast<unsigned>(c & 0x3F));
  } else {
    put(0xF0 | static_cast<unsigned>(c >> 18));
    put(0x80 | static_cast<unsigned>((c >> 12) & 0x3F));
    put(0x80 | static_cast<unsigned>((c >> 6) & 0x3F));
    put(0x80 | static_cast<unsigned>(c & 0x3F));
  }
  return s;
}
std::string Utf8(std::u32string_view text) {
  std::string s;
  for (char32_t c : text) s += Utf8(c);
  return s;
}

// Feeds the bytes one by one, all as one read, then lets the delay pass.
Out Decode(KeyDecoder& d, std::string_view bytes, bool expire = true) {
  Out out;
  for (char c : bytes) d.Feed(static_cast<unsigned char>(c), 0, out);
  if (expire) d.Expire(out);
  return out;
}
Out Decode(std::string_view bytes, bool expire = true) {
  KeyDecoder d;
  return Decode(d, bytes, expire);
}

// Reads that came at given times (milliseconds).
struct Read {
  int atMs;
  std::string_view bytes;
};

// Feeds each read at its time, as the terminal side does: before it, the
// decoder's wait ends (Expire) if it was due; after the last, it ends too.
Out Timed(KeyDecoder& d, const std::vector<Read>& reads) {
  Out out;
  std::int64_t last = 0;
  for (const Read& r : reads) {
    if (const std::optional<int> pending = d.PendingMs(); pending && r.atMs - last >= *pending) d.Expire(out);
    for (char c : r.bytes) d.Feed(static_cast<unsigned char>(c), r.atMs, out);
    last = r.atMs;
  }
  d.Expire(out);
  return out;
}
Out Timed(const std::vector<Read>& reads) {
  KeyDecoder d;
  return Timed(d, reads);
}
std::string Shown(const std::vector<Read>& reads) {
  std::string s;
  for (const Read& r : reads) s += "@" + std::to_string(r.atMs) + " " + Shown(r.bytes) + " ";
  return s;
}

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
    const std::string_view in = c.bytes;
    // Byte by byte: nothing before the last one, which gives the key.
    KeyDecoder d;
    Out out;
    for (std::size_t i = 0; i + 1 < in.size(); ++i) {
      d.Feed(static_cast<unsigned char>(in[i]), 0, out);
      ASSERT_TRUE(out.empty()) << Shown(in) << ": gave something after " << i + 1 << " characters";
      ASSERT_EQ(d.PendingMs(), KeyDecoder::kEscapeDelayMs) << Shown(in);
    }
    d.Feed(static_cast<unsigned char>(in.back()), 0, out);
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
    EXPECT_EQ(Decode(with), Out{K(keys::Char('j'))}) << Shown(with);
  }
}

TEST(KeyDecoder, ALoneEscIsEscOnceTheDelayHasPassed) {
  KeyDecoder d;
  Out out;
  d.Feed(0x1B, 0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.PendingMs(), KeyDecoder::kEscapeDelayMs);
  d.Expire(out);
  EXPECT_EQ(out, Out{K(keys::kEsc)});
  EXPECT_EQ(d.PendingMs(), std::nullopt);

  // A sequence begun and left unfinished is dropped, never ESC.
  for (std::string_view begun : {"\x1b[", "\x1bO", "\x1b[1;5", "\x1b[[", "\x1b[M!", "\x1b[<0;3"}) {
    EXPECT_EQ(Decode(begun), Out{}) << Shown(begun);
  }
  // A control character inside a sequence ends it: the sequence is
  // dropped and the character read as itself.
  EXPECT_EQ(Decode("\x1b[1\r"), Out{K(keys::kEnter)});
  EXPECT_EQ(Decode("\x1b[1\x1b[A"), Out{K(keys::kUp)});
  EXPECT_EQ(Decode("\x1bO\x1b"), Out{K(keys::kEsc)});
}

// ESC and what comes with it (one write of the terminal) is an Alt chord,
// which gives nothing; ESC and a key typed after it are two keys.
TEST(KeyDecoder, AltChordsGiveNothingAndKeysTypedAfterEscStayKeys) {
  const struct {
    std::vector<Read> reads;
    Out expected;
  } cases[] = {
      // Alt with a letter, a digit, Enter, Backspace, a character past
      // ASCII, ESC itself: in one read or a few milliseconds apart.
      {{{0, "\x1bx"}}, {}},
      {{{0, "\x1b" "3"}}, {}},
      {{{0, "\x1b\r"}}, {}},
      {{{0, "\x1b\x7f"}}, {}},
      {{{0, "\x1b\xc3\xa9"}}, {}},
      {{{0, "\x1b\x1b"}}, {}},
      {{{0, "\x1b"}, {KeyDecoder::kChordMs, "x"}}, {}},
      {{{0, "\x1b"}, {KeyDecoder::kChordMs, "\x1b"}}, {}},
      // The key after a chord is itself.
      {{{0, "\x1bx"}, {0, "y"}}, {K(keys::Char('y'))}},
      {{{0, "\x1b\x1b"}, {100, "y"}}, {K(keys::Char('y'))}},
      {{{0, "\x1b\x1b\x1b"}}, {K(keys::kEsc)}},
      // A cursor key with Alt, in the form that puts ESC before it: the key.
      {{{0, "\x1b\x1b[A"}}, {K(keys::kUp)}},
      {{{0, "\x1b\x1bOB"}}, {K(keys::kDown)}},
      // ESC, then a key typed after it: two keys, whether the ESC's delay
      // passed first or not.
      {{{0, "\x1b"}, {KeyDecoder::kChordMs + 1, "x"}}, {K(keys::kEsc), K(keys::Char('x'))}},
      {{{0, "\x1b"}, {20, "3"}}, {K(keys::kEsc), K(keys::Char('3'))}},
      {{{0, "\x1b"}, {100, "x"}}, {K(keys::kEsc), K(keys::Char('x'))}},
      {{{0, "\x1b"}, {100, "\r"}}, {K(keys::kEsc), K(keys::kEnter)}},
      {{{0, "\x1b"}, {40, "\x1b"}}, {K(keys::kEsc), K(keys::kEsc)}},
      {{{0, "\x1b"}, {30, "\x1b[B"}}, {K(keys::kEsc), K(keys::kDown)}},
      // A sequence cut across reads within the delay is still the key.
      {{{0, "\x1b"}, {20, "[A"}}, {K(keys::kUp)}},
      {{{0, "\x1b["}, {20, "B"}}, {K(keys::kDown)}},
      // Ctrl-\ (the terminal's quit character, taken from it) is a key.
      {{{0, "\x1c"}}, {K(KeyStroke{28, 0})}},
  };
  for (const auto& c : cases) EXPECT_EQ(Timed(c.reads), c.expected) << Shown(c.reads);
}

// Bytes as characters: UTF-8 whole or cut across reads, a byte that is no
// part of a character dropped alone with the rest kept, and the 8-bit CSI
// and SS3.
TEST(KeyDecoder, Utf8BytesInvalidBytesAndEightBitControls) {
  const KeyStroke a = keys::Char('a'), b = keys::Char('b'), cc = keys::Char('c'), d = keys::Char('d');
  const KeyStroke eAcute{0x82, 0}, shade{0xB1, 0};
  const struct {
    std::vector<Read> reads;
    Out expected;
  } cases[] = {
      {{{0, "ab\xff" "cd"}}, {K(a), K(b), K(cc), K(d)}},
      {{{0, "ab\xfe\xc0\xc1\xf5\x80\xbf" "cd"}}, {K(a), K(b), K(cc), K(d)}},
      {{{0, "\xc3\xa9"}}, {K(eAcute)}},
      {{{0, "\xc3"}, {1, "\xa9"}}, {K(eAcute)}},
      {{{0, "\xe2\x96"}, {2, "\x92" "a"}}, {K(shade), K(a)}},
      {{{0, "\xe2"}, {1, "\x82"}, {2, "\xac" "a"}}, {K(a)}},  // €, not in code page 437
      {{{0, "\xf0\x9f\x98\x80" "a"}}, {K(a)}},               // past the BMP
      // Cut short: by a byte that cannot continue it, or by the delay.
      {{{0, "\xc3" "a"}}, {K(a)}},
      {{{0, "\xe2\x96" "ab"}}, {K(a), K(b)}},
      {{{0, "\xc3"}, {40, "a"}}, {K(a)}},
      {{{0, "\xc3\x1b[B"}}, {K(keys::kDown)}},
      // Overlong forms, surrogates and code points past U+10FFFF.
      {{{0, "\xc0\x80" "a"}}, {K(a)}},
      {{{0, "\xe0\x80\xaf" "a"}}, {K(a)}},
      {{{0, "\xed\xa0\x80" "a"}}, {K(a)}},
      {{{0, "\xf4\x90\x80\x80" "a"}}, {K(a)}},
      // CSI and SS3 as 8-bit bytes, and as the characters U+009B, U+008F.
      {{{0, "\x9b" "B"}}, {K(keys::kDown)}},
      {{{0, "\x8f" "A"}}, {K(keys::kUp)}},
      {{{0, "\x9b" "5~a"}}, {K(keys::kPgUp), K(a)}},
      {{{0, "\xc2\x9b" "B"}}, {K(keys::kDown)}},
      {{{0, "\x9b"}, {10, "B"}}, {K(keys::kDown)}},
      {{{0, "\x1b\x9b" "B"}}, {K(keys::kDown)}},
  };
  for (const auto& c : cases) EXPECT_EQ(Timed(c.reads), c.expected) << Shown(c.reads);
}

// In a single-byte set each byte is one character: the set's where it has
// one, else the byte's code page 437 character. CSI and SS3 stay controls.
TEST(KeyDecoder, SingleByteSetsReadEachByteAsACharacter) {
  KeyDecoder::HighHalf latin1{};
  for (std::size_t i = 0; i < latin1.size(); ++i) latin1[i] = static_cast<char32_t>(0x80 + i);
  latin1[0x81 - 0x80] = 0;  // a byte the set has no character for
  const struct {
    std::string_view bytes;
    Out expected;
  } cases[] = {
      {"caf\xe9", {K(keys::Char('c')), K(keys::Char('a')), K(keys::Char('f')), K(KeyStroke{0x82, 0})}},
      {"\xff", {K(KeyStroke{0x98, 0})}},       // ÿ
      {"\x81", {K(KeyStroke{0x81, 0})}},       // ü in code page 437
      {"\xa4" "a", {K(keys::Char('a'))}},      // ¤, which code page 437 lacks
      {"\x9b" "A", {K(keys::kUp)}},
      {"\x8f" "B", {K(keys::kDown)}},
      {"\x1b\xe9", {}},  // Alt+é
      {"\x1b[200~caf\xe9\x1b[201~\x1b[B", {P('c'), P('a'), P('f'), DecodedInput{DecodedInput::Kind::kPasted, KeyStroke{0x82, 0}, {}}, K(keys::kDown)}},
  };
  for (const auto& c : cases) {
    KeyDecoder d(latin1);
    EXPECT_EQ(Decode(d, c.bytes), c.expected) << Shown(c.bytes);
  }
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
      {0x1C, KeyStroke{28, 0}},
      {'a', KeyStroke{'a', 0}},
      {' ', KeyStroke{' ', 0}},
      {U'é', KeyStroke{0x82, 0}},
      {U'▒', KeyStroke{0xB1, 0}},
      {U'€', std::nullopt},  // not in code page 437
      {0x102, std::nullopt},
  };
  for (const auto& c : cases) {
    const Out got = Decode(Utf8(c.c));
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
    EXPECT_EQ(Decode(c.bytes), c.expected) << Shown(c.bytes);
  }
  // The X10 report's bytes go past 127 on a wide terminal.
  EXPECT_EQ(Decode("\x1b[M \xa0!"), Out{M(A::kClick, 0, 127)});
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
  EXPECT_EQ(Decode("\x1b[200~" + Utf8(U"€§⌂é") + "\x1b[201~"),
            (Out{DecodedInput{DecodedInput::Kind::kPasted, KeyStroke{0x82, 0}, {}}}));

  // While it lasts the decoder waits for its end; when none comes within
  // the idle time, it ends, and keys are keys again.
  KeyDecoder d;
  Out out;
  for (char c : std::string_view("\x1b[200~q")) d.Feed(static_cast<unsigned char>(c), 0, out);
  EXPECT_TRUE(d.Pasting());
  EXPECT_EQ(d.PendingMs(), KeyDecoder::kPasteIdleMs);
  d.Expire(out);
  EXPECT_FALSE(d.Pasting());
  d.Feed('\r', 0, out);
  EXPECT_EQ(out, (Out{P('q'), K(keys::kEnter)}));

  // A long paste delivers at most kMostPasted characters.
  std::string lengthy = "\x1b[200~" + std::string(3000, 'w') + "\x1b[201~j";
  const Out got = Decode(lengthy);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(KeyDecoder::kMostPasted) + 1);
  EXPECT_EQ(got.back(), K(keys::Char('j')));
}

// A paste whose end marker was lost ends at the first key plainly typed:
// ESC, Enter or an escape sequence kPasteGapMs after the last pasted byte,
// or kPasteIdleMs of silence. A start marker within a paste is dropped.
TEST(KeyDecoder, APasteWithoutItsEndEndsAtTheFirstKeyTyped) {
  constexpr int gap = KeyDecoder::kPasteGapMs;
  const struct {
    std::vector<Read> reads;
    Out expected;
  } cases[] = {
      {{{0, "\x1b[200~ab"}, {gap, "\x1b[B"}}, {P('a'), P('b'), K(keys::kDown)}},
      {{{0, "\x1b[200~ab"}, {gap + 300, "\x1b[B"}, {gap + 330, "\x1b[B"}}, {P('a'), P('b'), K(keys::kDown), K(keys::kDown)}},
      {{{0, "\x1b[200~ab"}, {gap, "\r"}}, {P('a'), P('b'), K(keys::kEnter)}},
      {{{0, "\x1b[200~ab"}, {gap, "\x1b"}}, {P('a'), P('b'), K(keys::kEsc)}},
      {{{0, "\x1b[200~ab"}, {gap, "\x9b" "A"}}, {P('a'), P('b'), K(keys::kUp)}},
      {{{0, "\x1b[200~ab"}, {gap, "\x1bOM"}}, {P('a'), P('b'), K(keys::kEnter)}},
      // Text keeps it going, and so does a gap that text ends.
      {{{0, "\x1b[200~a"}, {gap + 100, "b"}, {gap + 150, "\r"}, {gap + 160, "c"}}, {P('a'), P('b'), P(' '), P('c')}},
      // Sooner than the gap, ESC and Enter are the paste's.
      {{{0, "\x1b[200~a"}, {gap - 1, "\r"}, {gap + 1, "\x1b"}}, {P('a'), P(' ')}},
      // The end marker late: it ends the paste all the same.
      {{{0, "\x1b[200~ab"}, {gap + 100, "\x1b[201~"}, {gap + 101, "c"}}, {P('a'), P('b'), K(keys::Char('c'))}},
      // Silence ends it; the keys after it are keys.
      {{{0, "\x1b[200~ab"}, {KeyDecoder::kPasteIdleMs, "c"}}, {P('a'), P('b'), K(keys::Char('c'))}},
      // A start marker within a paste: dropped.
      {{{0, "\x1b[200~a\x1b[200~b\x1b[201~c"}}, {P('a'), P('b'), K(keys::Char('c'))}},
      {{{0, "\x1b[200~a\x1b[200"}, {5, "~b\x1b[201~"}}, {P('a'), P('b')}},
      // A Latin-1 byte in a UTF-8 paste is dropped; the end marker is kept.
      {{{0, "\x1b[200~caf\xe9\x1b[201~\x1b[B"}}, {P('c'), P('a'), P('f'), K(keys::kDown)}},
  };
  for (const auto& c : cases) EXPECT_EQ(Timed(c.reads), c.expected) << Shown(c.reads);
}

// Random ECMA-48 sequences that are no key: each is swallowed whole, and
// the character after it comes through as itself.
TEST(KeyDecoder, RandomControlSequencesLeaveTheNextKeyAlone) {
  std::mt19937 random(20261226);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // Final bytes no key ends with.
  const std::string_view finals = "GIJKLNTUVWXY]\\_`efghijklmnopqrstuvwxyz{|}";
  for (int n = 0; n < 2000; ++n) {
    std::string s = {'\x1b', pick(0, 1) == 0 ? '[' : 'O'};
    const int params = pick(0, 6);
    for (int i = 0; i < params; ++i) s += static_cast<char>(pick(0x30, 0x3F));
    const int intermediates = pick(0, 2);
    for (int i = 0; i < intermediates; ++i) s += static_cast<char>(pick(0x20, 0x2F));
    // Without parameters some SS3 finals are keys of the keypad.
    if (s[1] == 'O' && params == 0 && intermediates == 0) s += '5';
    s += finals[static_cast<std::size_t>(pick(0, static_cast<int>(finals.size()) - 1))];
    s += 'k';
    // '$' ends rxvt's Shift forms early, '<' M the mouse: not among these.
    const Out got = Decode(s);
    if (s.find('$') != std::string::npos && got.size() > 1) continue;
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
