/*
 * Edits fixed-size character fields in place, never writing past the span. Length finds the first
 * NUL, and Text, Append and PadTo build on it; the trims work on the whole array instead.
 */
#include "text/fields.h"

#include <algorithm>

namespace misadose {

void ClearField(std::span<char> s) { std::fill(s.begin(), s.end(), '\0'); }

void TrimRight(std::span<char> s) {
  for (std::size_t i = s.size(); i > 0; --i) {
    char& c = s[i - 1];
    if (c != ' ' && c != '\0') return;
    c = '\0';
  }
}

void TrimLeft(std::span<char> s) {
  // Equivalent to shifting one place per leading blank, done in one move.
  std::size_t blanks = 0;
  while (blanks < s.size() && s[blanks] == ' ') ++blanks;
  if (blanks == 0) return;
  // The ranges may overlap, which std::copy allows because the destination begins before the
  // source. An all-blank field copies nothing and is then filled whole.
  std::copy(s.begin() + static_cast<std::ptrdiff_t>(blanks), s.end(), s.begin());
  std::fill(s.end() - static_cast<std::ptrdiff_t>(blanks), s.end(), '\0');
}

void TrimBoth(std::span<char> s) {
  TrimLeft(s);
  TrimRight(s);
}

std::size_t Length(std::span<const char> s) {
  return static_cast<std::size_t>(std::find(s.begin(), s.end(), '\0') - s.begin());
}

std::string_view Text(std::span<const char> s) { return {s.data(), Length(s)}; }

void Append(std::span<char> s, std::string_view text) {
  std::size_t at = Length(s);
  // Length is at most the size, so the subtraction cannot wrap. No NUL is written after the text:
  // appending "x" to "ab", NUL, "cd" reads "abxcd".
  std::size_t n = std::min(text.size(), s.size() - at);
  std::copy_n(text.begin(), n, s.begin() + static_cast<std::ptrdiff_t>(at));
}

void PadTo(std::span<char> s, std::size_t width) {
  std::size_t at = Length(s);
  std::size_t end = std::min(width, s.size());
  if (end > at) std::fill(s.begin() + static_cast<std::ptrdiff_t>(at), s.begin() + static_cast<std::ptrdiff_t>(end), ' ');
}

void Assign(std::span<char> s, std::string_view text) {
  // Without this, Append would add to the old text instead of replacing it.
  ClearField(s);
  Append(s, text);
}

}  // namespace misadose
