/*
 * Converts strings at run time in both directions through the header's kToUnicode table. FromUtf8
 * gives up at the first character it cannot map, while ToUtf8 has a form for every byte.
 */
#include "text/codepage437.h"

namespace misadose::cp437 {

std::optional<std::string> FromUtf8(std::string_view text, std::size_t* badAt) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    Decoded d = DecodeUtf8(text, at);
    std::optional<std::uint8_t> b;
    // A malformed sequence leaves b empty, so it takes the same exit as a character the table
    // lacks.
    if (d.length != 0) b = FromUnicode(d.codePoint);
    if (!b) {
      if (badAt) *badAt = at;
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*b));
    at += d.length;
  }
  return out;
}

std::string ToUtf8(std::uint8_t byte) {
  char32_t c = kToUnicode[byte];
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // Three bytes suffice because the table's code points all lie below 0x10000: 0xCD, U+2550,
    // becomes E2 95 90.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char b : bytes) out += ToUtf8(static_cast<std::uint8_t>(b));
  return out;
}

}  // namespace misadose::cp437
