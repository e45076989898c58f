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

// A word clinicians write for a drug (code page 437, as written: "6-MP",
// "ara-C"), the drug it is written for (shown to the reader), and the
// words of the names it may mean, each found at the start of a word. An
// abbreviation of more than one drug names them all.
struct Abbreviation {
  std::string_view written;
  std::string_view drug;
  std::span<const std::string_view> means;
};

// One word of a query and what it stands for.
struct QueryWord {
  // Folded; words read as one (a phrase, an abbreviation written in two
  // parts) with one blank or their sign between them.
  std::string text;
  // Other words it stands for, found at the start of a word and counted
  // as whole words ("iv": "intravenous"), one of three letters or fewer
  // only as a whole word.
  std::vector<std::string> also;
  // Whether `text` itself is looked for (not for a phrase).
  bool literal = true;
  // The topic it names, 1 to 6 in the order of the topic menu; 0 none.
  int topic = 0;
  // The route it names ("oral": kOral); kNoRoute for none.
  int route = -1;
  // The abbreviation it is, or nullptr.
  const Abbreviation* abbreviation = nullptr;
  // Whether it matches exactly what its text alone matches by the plain
  // rules, so that a longer word holding it narrows its matches.
  bool Plain() const { return also.empty() && literal && topic == 0; }
};

// The routes the query's words name, in one table with the words written
// for each (search.cpp).
enum Route : int { kNoRoute = -1, kIntravenous, kIntrathecal, kOral, kIntramuscular, kSubcutaneous };
// The route's word in the incidents' titles and kinds ("IV", "oral").
std::string_view RouteTitleWord(int route);
// The route as a reader names it ("intravenous").
std::string_view RouteName(int route);

// A query as typed, by the rules Find and the report's choice by title
// share. It is folded and split into words as the texts are: every byte
// that is no letter or digit separates words, but for an abbreviation of
// the table given that is written with a sign or a blank ("6-MP", "ara c",
// "VP-16"), which stays one word, and letters each followed by a full stop
// ("i.v.", "p.o."), which are read as one word. Each word is kept once, in
// the order typed. A word of one or two letters or digits matches only at
// the start of a word, a longer one anywhere, inside a word too
// ("mercapto" finds "6-mercaptopurine"). A word that names a route finds
// it by every word written for it ("iv", "intravenous"; "swallowed",
// "oral"), as "by mouth" does; an abbreviation finds the names it stands
// for ("mtx": "methotrexate"); a word that names a topic ("management",
// "what to do") carries that topic, which the index finds in its own
// entries for the topics.
class LineQuery {
 public:
  LineQuery() = default;
  explicit LineQuery(std::string_view cp437, std::span<const Abbreviation> abbreviations = {});
  // The query of these words, as they are.
  explicit LineQuery(std::vector<QueryWord> words);

  bool Empty() const { return words_.empty(); }
  // The words' folded texts.
  std::span<const std::string> Words() const { return texts_; }
  std::span<const QueryWord> Terms() const { return words_; }
  // Whether every line this query matches is matched by `before` too, so
  // that this query may look only through the matches of `before`.
  bool Narrows(const LineQuery& before) const;
  // Whether the folded text holds every word by the rules above; an empty
  // query matches every text. A word that only names a topic is held by no
  // text.
  bool Matches(std::string_view foldedText) const;
  // The words joined: a key that tells queries apart by what they mean.
  std::string Key() const;

 private:
  std::vector<QueryWord> words_;
  std::vector<std::string> texts_;
};

// A query word of at most this many characters matches at a word's start
// only.
inline constexpr std::size_t kShortWord = 2;

// What one folded word (or phrase, its words joined by one blank) stands
// for, by the tables of routes, topics and the abbreviations given.
QueryWord MeaningOf(std::string_view folded, std::span<const Abbreviation> abbreviations = {});

// The route a folded query word stands for ("it": "intrathecal"), empty
// when it stands for none.
std::string_view RouteOf(std::string_view foldedWord);

// How a folded query word stands in a folded text, by the rules of
// LineQuery: as a whole word 0, at the start of a word 1, only inside a
// word 2, or not at all -1 (its best place counts). The string form reads
// the word by MeaningOf; a word with signs is looked for as it stands.
int WordQuality(std::string_view foldedText, const QueryWord& word);
int WordQuality(std::string_view foldedText, std::string_view foldedWord);

// The letters and digits of a folded word alone ("6-mp": "6mp"), by which
// an abbreviation is known however it is written.
std::string Squeezed(std::string_view folded);

}  // namespace misadose::search
