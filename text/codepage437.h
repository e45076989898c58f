// Code page 437, the character set of the screen and of the data files.
//
// One table maps each of the 256 byte values to the Unicode character it
// shows as; everything that turns bytes into glyphs or text into bytes goes
// through it. Byte 0 shows as a blank; bytes 0x01-0x1F and 0x7F show as the
// PC's glyphs. The literal suffix _cp turns UTF-8 source text into code page
// 437 bytes at compile time, so that code can be written the way the screen
// reads ("╔══ Main Menu ══╗"_cp) and a character the code page lacks is a
// compile error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace misadose::cp437 {

inline constexpr std::array<char32_t, 256> kToUnicode = {
    // 0x00
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// The byte that shows as `c`, if the code page has it. Byte 0 is never the
// answer: a blank is 0x20.
constexpr std::optional<std::uint8_t> FromUnicode(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  for (std::size_t b = 1; b < kToUnicode.size(); ++b) {
    if (kToUnicode[b] == c) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

// One step of UTF-8 decoding: the code point starting at text[at] and its
// length in bytes; length 0 for a malformed sequence.
struct Decoded {
  char32_t codePoint;
  std::size_t length;
};
constexpr Decoded DecodeUtf8(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char b0 = byte(at);
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || at + len > text.size()) return {0, 0};
  char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1Fu) : len == 3 ? (b0 & 0x0Fu) : (b0 & 0x07u);
  for (std::size_t i = 1; i < len; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (byte(at + i) & 0x3Fu);
  }
  return {cp, len};
}

// Converts UTF-8 text to code page 437. On the first character that is
// malformed or has no code page 437 form, returns nothing and sets `badAt`
// to its byte position in the text.
std::optional<std::string> FromUtf8(std::string_view text, std::size_t* badAt = nullptr);
// Converts code page 437 bytes to UTF-8 (NUL as a blank).
std::string ToUtf8(std::string_view bytes);
// The UTF-8 form of one byte.
std::string ToUtf8(std::uint8_t byte);

namespace detail {
template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&s)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
  consteval std::string_view view() const { return {bytes, N - 1}; }
};

consteval std::size_t CountCodePoints(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < s.size(); ++n) {
    Decoded d = DecodeUtf8(s, at);
    if (d.length == 0) throw "malformed UTF-8 in a code page 437 literal";
    at += d.length;
  }
  return n;
}

template <std::size_t N>
struct Cp437Text {
  std::array<char, N> bytes{};
  constexpr std::string_view view() const { return {bytes.data(), N}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT: implicit by design
  static constexpr std::size_t size() { return N; }
};
}  // namespace detail

}  // namespace misadose::cp437

namespace misadose {
// "text"_cp: code page 437 bytes of a UTF-8 literal, checked at compile time.
template <cp437::detail::Utf8Literal S>
consteval auto operator""_cp() {
  constexpr std::string_view src = S.view();
  constexpr std::size_t n = cp437::detail::CountCodePoints(src);
  cp437::detail::Cp437Text<n> out;
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    cp437::Decoded d = cp437::DecodeUtf8(src, at);
    auto b = cp437::FromUnicode(d.codePoint);
    if (!b) throw "character without a code page 437 form";
    out.bytes[i] = static_cast<char>(*b);
    at += d.length;
  }
  return out;
}
}  // namespace misadose
