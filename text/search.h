// Finding text the way a user types it: case-insensitive, with accented
// letters found by their plain letter ("muller" finds "Müller"). Text and
// query are folded to the same form first, one byte for one byte, so that
// a match's place in the folded text is its place in the original.
#pragma once

#include <string>
#include <string_view>

namespace misadose::search {

// The byte a code page 437 byte folds to: a letter its lowercase ASCII
// letter (an accented one its plain letter; æ and Æ "a", ß "s"), anything
// else itself.
char Fold(char cp437);
// Every byte folded.
std::string Fold(std::string_view cp437);

// Where the folded query first stands in the folded text; npos when it does
// not, and 0 for an empty query.
std::size_t Find(std::string_view foldedText, std::string_view foldedQuery);

// Whether `text` (code page 437) holds `query` (code page 437), folded.
bool Contains(std::string_view text, std::string_view query);

}  // namespace misadose::search
