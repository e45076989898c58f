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

// Whether a byte is a letter or a digit of a folded text.
constexpr bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A query as typed, by the rules Find and the report's title matching
// share: folded, split at blanks, each word once, in the order typed. A
// word of letters and digits of one or two characters matches only at the
// start of a word; IT, IV, IM, SC and PO as words also match the route
// they stand for (and the words it begins: "intrathecally"); a longer word
// matches anywhere, inside a word too ("mercapto" finds
// "6-mercaptopurine"); a word with other bytes ("62-63", "(demo)") is
// looked for as it stands, at a word's start only when that short.
class LineQuery {
 public:
  LineQuery() = default;
  explicit LineQuery(std::string_view cp437);

  bool Empty() const { return words_.empty(); }
  std::span<const std::string> Words() const { return words_; }
  // Whether every line this query matches is matched by `before` too, so
  // that this query may look only through the matches of `before`.
  bool Narrows(const LineQuery& before) const;
  // Whether the folded text holds every word by the rules above; an empty
  // query matches every text.
  bool Matches(std::string_view foldedText) const;

 private:
  std::vector<std::string> words_;
};

// A query word of at most this many characters matches at a word's start
// only.
inline constexpr std::size_t kShortWord = 2;

// The route a folded query word stands for ("it": "intrathecal"), empty
// when it stands for none.
std::string_view RouteOf(std::string_view foldedWord);

// How a folded query word stands in a folded text, by the rules of
// LineQuery: as a whole word 0, at the start of a word 1, only inside a
// word 2, or not at all -1 (its best place counts).
int WordQuality(std::string_view foldedText, std::string_view foldedWord);

}  // namespace misadose::search
