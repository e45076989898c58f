/*
 * Builds JSON text by appending to a string, keeping no state between calls. FindingsJson lays out
 * the array and passes each text value through JsonString, which escapes quotes, backslashes and
 * control characters itself. For other bytes it asks CharLength how many can be copied unchanged.
 */
#include "tools/json.h"

#include <cstdio>

namespace misadose::data {

namespace {

// The length of the UTF-8 character at `i`, or 0 if the bytes there are
// not one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t CharLength(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  std::uint32_t value = 0;
  // C0 and C1 could only begin overlong two-byte forms, so starting at C2 leaves nothing to check
  // for n == 2 after the loop.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    value = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    value = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    value = c & 0x07u;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the end of a cut character.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0u) != 0x80u) return 0;
    value = value << 6 | (b(i + k) & 0x3Fu);
  }
  if ((n == 3 && value < 0x800) || (n == 4 && (value < 0x10000 || value > 0x10FFFF))) return 0;
  // ED A0 80 gives 0xD, then 0x360, then 0xD800, and is refused here.
  if (value >= 0xD800 && value <= 0xDFFF) return 0;
  return n;
}

}  // namespace

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else if (std::size_t n = CharLength(utf8, i); n == 0) {
      // Gives up one byte only, and the next is tried afresh: E2 86 at the end of the text becomes
      // two escapes.
      out += "\\ufffd";
    } else {
      out.append(utf8.substr(i, n));
      i += n;
      continue;
    }
    ++i;
  }
  return out + "\"";
}

std::string FindingsJson(const std::vector<Finding>& findings) {
  if (findings.empty()) return "[]\n";
  std::string out = "[\n";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& f = findings[i];
    out += "  {";
    if (!f.folder.empty()) out += "\"folder\": " + JsonString(f.folder) + ", ";
    // The one key written for every finding without a comma before it, so "folder" brings its own
    // after it and later keys lead with one.
    out += "\"file\": " + JsonString(f.file);
    if (f.offset) out += ", \"offset\": " + std::to_string(*f.offset);
    if (f.line) out += ", \"line\": " + std::to_string(*f.line);
    if (f.column) out += ", \"column\": " + std::to_string(*f.column);
    out += ", \"incident\": " + (f.incident == 0 ? std::string("null") : std::to_string(f.incident));
    out += ", \"field\": " + (f.field.empty() ? std::string("null") : JsonString(f.field));
    out += ", \"severity\": " + JsonString(f.severity);
    out += ", \"message\": " + JsonString(f.message) + "}";
    out += i + 1 < findings.size() ? ",\n" : "\n";
  }
  return out + "]\n";
}

}  // namespace misadose::data
