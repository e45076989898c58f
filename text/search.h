// Finding text the way a user types it: case-insensitive, with accented
// letters found by their plain letter ("muller" finds "Müller"). Text and
// query are folded to the same form first, one byte for one byte, so that
// a match's place in the folded text is its place in the original.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Whether a match at `at` of a folded text starts there, not inside a
// word: `at` is the start of the text, or it and the byte before are not
// both letters or digits.
bool StartsWord(std::string_view foldedText, std::size_t at);

// The places where a run of letters and digits begins in a folded text
// (texts of up to 255 bytes; a longer text's later runs are left out).
std::vector<std::uint8_t> WordStarts(std::string_view foldedText);

// Where a folded word stands in a folded text whose WordStarts are
// `wordStarts`: nowhere (-1), at the start of a word (0), or only inside
// words (1). A word that does not begin with a letter or digit begins a
// word wherever it stands.
int WordPlace(std::string_view foldedText, std::span<const std::uint8_t> wordStarts, std::string_view word);

// Whether a byte is a letter or a digit of a folded text.
constexpr bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A query as the Find window takes it: the words typed, split at blanks
// and folded. A text matches when it holds every word, in any order, each
// anywhere (inside a word too: "mercapto" finds "6-mercaptopurine").
class Query {
 public:
  Query() = default;
  explicit Query(std::string_view cp437);

  bool Empty() const { return words_.empty(); }
  // The folded words, longest first; none repeated, none inside another.
  std::span<const std::string> Words() const { return words_; }

  // Whether the folded text holds every word; an empty query matches
  // every text.
  bool Matches(std::string_view foldedText) const;
  // Of the words, how many stand in the folded text only inside its words,
  // never at a word's start: 0 when every word begins a word there.
  int WordsInside(std::string_view foldedText) const;
  // Both at once: -1 when the folded text does not hold every word, else
  // WordsInside. Given the text's WordStarts, a word found where a run
  // begins needs no search through the text.
  int Rank(std::string_view foldedText) const;
  int Rank(std::string_view foldedText, std::span<const std::uint8_t> wordStarts) const;
  // Whether every text this query matches is matched by `wider` too (each
  // of wider's words stands within one of this query's): typing on never
  // finds what the shorter query did not.
  bool Narrows(const Query& wider) const;

 private:
  std::vector<std::string> words_;
};

}  // namespace misadose::search
