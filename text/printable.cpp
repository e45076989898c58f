/*
 * Walks the text one UTF-8 character at a time, copying what is printable and spelling the rest in
 * hex. PrintableLines cuts at line feeds first, so Printable does not see the ones to be kept.
 */
#include "text/printable.h"

#include "text/codepage437.h"

namespace misadose {

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    cp437::Decoded d = cp437::DecodeUtf8(text, i);
    if (d.length == 0) {
      auto b = static_cast<unsigned char>(text[i]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
      // Stepping a single byte lets decoding resume at the next one, so valid text after a broken
      // byte survives.
      ++i;
      continue;
    }
    char32_t c = d.codePoint;
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (c >= 0x80 && c <= 0x9F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out.append(text.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

std::string PrintableLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // A last line without a line feed gains none.
    if (end == std::string_view::npos) return out + Printable(text.substr(at));
    out += Printable(text.substr(at, end - at)) + "\n";
    at = end + 1;
  }
  return out;
}

}  // namespace misadose
