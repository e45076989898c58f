// Fixed-size text fields: a string ends at its first NUL or at the end of its
// array. Fields read from the data files arrive blank-padded; these helpers
// blank a field before it is filled and strip the padding afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace misadose {

template <std::size_t N>
using Chars = std::array<char, N>;

using TextLine = Chars<80>;  // one screen line
using Line76 = Chars<76>;    // one line of the management, reference and abstract texts

// Every element becomes NUL.
void ClearField(std::span<char> s);
// Trailing blanks and NULs, counted from the end of the array, become NUL.
void TrimRight(std::span<char> s);
// Leading blanks are removed by shifting the contents left, NUL filling in.
void TrimLeft(std::span<char> s);
void TrimBoth(std::span<char> s);

// Number of characters before the first NUL (the array's size if there is none).
std::size_t Length(std::span<const char> s);
// The text of a field: its characters before the first NUL.
std::string_view Text(std::span<const char> s);

// Appends text after the field's current text, as much as fits.
void Append(std::span<char> s, std::string_view text);
// Appends blanks until the text is `width` long (as far as the array allows).
void PadTo(std::span<char> s, std::size_t width);

// Copies text into the field from index 0 after clearing it, as much as fits.
void Assign(std::span<char> s, std::string_view text);

}  // namespace misadose
