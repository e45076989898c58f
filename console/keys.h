// Keys, in the one form the whole program uses: the keystroke as a PC
// keyboard reports it (a character byte, and for the extended keys such as
// the cursor keys character 0 with the key's scan code), and the key code
// the screens compare, made from it.
#pragma once

#include <cstdint>

namespace misadose {

// Scan codes of the extended keys the terminal side can report.
namespace scan {
inline constexpr std::uint8_t kNul = 0x03;  // Ctrl+2 / Ctrl+@
inline constexpr std::uint8_t kBackTab = 0x0F;
inline constexpr std::uint8_t kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPgUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPgDn = 0x51;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDelete = 0x53;
}  // namespace scan

struct KeyStroke {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;

  // The key code: the character, or for an extended key (scan - 14 + 128)
  // mod 256, except scan code 0 (0x80) and the NUL key (0). So cursor up is
  // 0xBA and cursor down 0xC2 (and a character of that code acts as they do).
  constexpr std::uint8_t Code() const {
    if (ch != 0) return ch;
    if (scan == scan::kNul) return 0;
    if (scan == 0) return 0x80;
    return static_cast<std::uint8_t>(scan - 14 + 128);
  }
  friend constexpr bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Key codes the screens act on.
inline constexpr std::uint8_t KeyEnter = 13;
inline constexpr std::uint8_t KeyEsc = 27;
inline constexpr std::uint8_t KeyUp = KeyStroke{0, scan::kUp}.Code();
inline constexpr std::uint8_t KeyDown = KeyStroke{0, scan::kDown}.Code();
inline constexpr std::uint8_t KeyPgUp = KeyStroke{0, scan::kPgUp}.Code();
inline constexpr std::uint8_t KeyPgDn = KeyStroke{0, scan::kPgDn}.Code();
inline constexpr std::uint8_t KeyHome = KeyStroke{0, scan::kHome}.Code();
inline constexpr std::uint8_t KeyEnd = KeyStroke{0, scan::kEnd}.Code();
static_assert(KeyUp == 0xBA && KeyDown == 0xC2);
static_assert(KeyPgUp == 0xBB && KeyPgDn == 0xC3 && KeyHome == 0xB9 && KeyEnd == 0xC1);

// The function key Fn itself (never a character that shares its code):
// F1 asks for the key help, F3 for Find.
constexpr bool IsFunctionKey(KeyStroke k, int n) { return k.ch == 0 && k.scan == scan::kF1 + n - 1; }

// The keys that open Find: '/' or F3.
constexpr bool AsksForFind(KeyStroke key) { return key.ch == '/' || IsFunctionKey(key, 3); }

// Keystrokes by name, for the terminal side and the tests' key scripts.
namespace keys {
inline constexpr KeyStroke kEnter{13, 0x1C};
inline constexpr KeyStroke kEsc{27, 0x01};
inline constexpr KeyStroke kBackspace{8, 0x0E};
inline constexpr KeyStroke kUp{0, scan::kUp};
inline constexpr KeyStroke kDown{0, scan::kDown};
inline constexpr KeyStroke kLeft{0, scan::kLeft};
inline constexpr KeyStroke kRight{0, scan::kRight};
inline constexpr KeyStroke kHome{0, scan::kHome};
inline constexpr KeyStroke kEnd{0, scan::kEnd};
inline constexpr KeyStroke kPgUp{0, scan::kPgUp};
inline constexpr KeyStroke kPgDn{0, scan::kPgDn};
inline constexpr KeyStroke kCtrl2{0, scan::kNul};
constexpr KeyStroke Char(char c) { return KeyStroke{static_cast<std::uint8_t>(c), 0}; }
constexpr KeyStroke F(int n) { return KeyStroke{0, static_cast<std::uint8_t>(scan::kF1 + n - 1)}; }
}  // namespace keys

}  // namespace misadose
