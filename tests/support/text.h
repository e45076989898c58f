// Small string builders for the expected pictures and fixtures of tests.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace misadose::testing {

// `s` written `n` times (none when n <= 0).
template <std::integral N>
std::string Repeat(std::string_view s, N n) {
  std::string out;
  for (N i = 0; i < n; ++i) out += s;
  return out;
}

// `s` followed by blanks up to `width` characters; a longer `s` stays whole.
inline std::string Pad(std::string_view s, std::size_t width) {
  std::string out(s);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

// `s` cut or blank-padded to exactly `width` characters.
inline std::string Fit(std::string_view s, std::size_t width) {
  std::string out(s);
  out.resize(width, ' ');
  return out;
}

}  // namespace misadose::testing
