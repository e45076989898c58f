// The search behind Find, apart from what is searched and where it leads:
// lines of text, each standing under a context (words that describe where
// the line stands, such as the incident's title and the topic's name,
// which the line does not show but is found by too), and the words of a
// query as typed.
//
// Lines and contexts are given in order, then Seal() builds the
// vocabulary (every word of every line and context, a word being a run of
// letters and digits of the folded text), the posting lists of each word
// (the lines that hold it) and each line's own list of words. A query word
// is looked up in the vocabulary, not in the lines: the lines a key looks
// at are those its words' postings name, or the matches of the query
// before when the query only grew.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/search.h"

namespace misadose {

// The query's words and the rules by which each matches are those of
// text/search.h, shared with the report's choice of incidents by title.
using search::LineQuery;

// How a line answers a query; lower ranks first. In order of weight:
// whether the line is the entry of a topic a word names, how many of the
// query's words the line holds only in its context (more of them in the
// line itself first), names before lines, how well the words stand in the
// line (each a whole word 0, the start of a word 1, inside a word 2,
// summed), and whether a word is the line's first.
struct LineRank {
  static std::uint32_t Of(int contextOnly, bool name, int quality, bool leads, bool tagged = false) {
    return (tagged ? 0u : 1u) << 31 | static_cast<std::uint32_t>(contextOnly & 0x7F) << 24 | (name ? 0u : 1u) << 23 |
           static_cast<std::uint32_t>(quality) << 16 | (leads ? 0u : 1u) << 15;
  }
  static int ContextOnly(std::uint32_t rank) { return static_cast<int>(rank >> 24 & 0x7F); }
  static int Quality(std::uint32_t rank) { return static_cast<int>(rank >> 16 & 0x7F); }
  static bool Tagged(std::uint32_t rank) { return (rank >> 31) == 0; }
};

class LineIndex {
 public:
  // A context: the words of `texts` (code page 437). Returns its number.
  int AddContext(std::span<const std::string_view> texts);
  // Adds a line (code page 437, blanks at either end left out) under
  // `context` (-1: none); `name` lines rank before the others. A line
  // with no letter, digit or sign gives nothing: returns false. A line
  // with a `tag` (1 to kTags - 1) is the entry of what a query word of
  // that tag names (a topic): such a word stands in it as a whole word,
  // and it ranks first.
  static constexpr int kTags = 8;
  bool AddLine(std::string_view text, int context, bool name, int tag = 0);
  // Room for lines of `bytes` in all, made before the first is added, so
  // that the text is not copied as it grows (what is left over goes at
  // Seal; room never written takes no memory).
  void Reserve(std::size_t bytes);
  // Builds the vocabulary and the postings; no line is added after.
  void Seal();

  int Size() const { return static_cast<int>(lines_.size()); }
  // The line as given, and folded, byte for byte.
  std::string_view Text(int i) const;
  std::string_view Folded(int i) const;
  int VocabularySize() const { return static_cast<int>(vocabAt_.size()); }
  std::size_t Bytes() const;

  struct Match {
    int line;
    std::uint32_t rank;  // LineRank
  };
  // The lines that hold every word of the query, in the line itself or in
  // its context, and one of them at least in the line itself, in line
  // order with their ranks; only among `within`
  // (lines in order) when given. A word of one or two letters matches at
  // the start of a word only; a word that stands for others (a route, an
  // abbreviation) also matches them at the start of a word, and a word of
  // a topic the lines of that tag.
  std::vector<Match> Find(const LineQuery& query, const std::vector<int>* within = nullptr) const;

  // Whether any line or context holds a folded query word.
  bool Holds(std::string_view foldedWord) const;
  bool Holds(const search::QueryWord& word) const;
  // The word of the vocabulary that stands in for a folded query word
  // nothing holds, by the rules of correction (NearWordRule); nearer
  // first, then words of names and contexts before the others, then the
  // word of more lines, then the first in order. `guarded` (folded, in
  // order) are words never changed into one another: a word of them typed
  // is never corrected into another of them. Nothing when no word is near
  // enough.
  std::optional<std::string> Nearest(std::string_view foldedWord, std::span<const std::string> guarded = {}) const;

 private:
  struct Line {
    std::uint32_t at = 0;         // in text_ and folded_
    std::uint32_t wordsAt = 0;    // in lineWords_
    std::uint8_t length = 0;
    std::uint8_t words = 0;
    bool name = false;
    bool leads = false;           // the line begins with a word
    std::uint8_t tag = 0;
    std::int32_t context = -1;
  };
  // The vocabulary while lines are added: each line's words are numbered
  // as the line is folded; Seal() lets it go.
  class WordTable;
  std::shared_ptr<WordTable> table_;
  // One query word as the vocabulary answers it.
  struct WordHits;
  WordHits Look(const search::QueryWord& word) const;
  // The quality of a word in line `i` (0 to 2), 3 when only its context
  // holds it, -1 when neither; `leads` set when it is the line's first.
  int Place(const WordHits& w, int i, bool& leads) const;

  // Bytes that grow by realloc, which moves a large block's pages rather
  // than copying them and touching fresh ones, as a string's growth does.
  class GrowingBytes {
   public:
    void Append(const char* p, std::size_t n);
    void Reserve(std::size_t n);
    void ShrinkToFit();
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }
    operator std::string_view() const { return {data_.get(), size_}; }

   private:
    struct Free {
      void operator()(char* p) const;
    };
    std::unique_ptr<char, Free> data_;
    std::size_t size_ = 0, capacity_ = 0;
  };
  std::vector<Line> lines_;
  GrowingBytes text_, folded_;
  // Contexts: their folded texts, blank-separated, and once sealed their
  // words and lines.
  std::vector<std::string> contextText_;
  std::vector<std::uint32_t> contextWords_, contextWordsAt_;
  std::vector<std::int32_t> contextLines_;
  std::vector<std::uint32_t> contextLinesAt_;
  // The vocabulary: every word once, each set between two kSep bytes in
  // vocab_, at vocabAt_; its postings (lines in order) in postings_ from
  // postingsAt_; whether a name or a context holds it.
  std::string vocab_;
  std::vector<std::uint32_t> vocabAt_;
  std::vector<std::uint8_t> vocabLength_;
  std::vector<bool> vocabNamed_;
  std::vector<std::uint32_t> postings_, postingsAt_;
  std::vector<std::uint32_t> lineWords_;
  std::array<std::vector<std::uint32_t>, kTags> tagged_;  // the lines of each tag
};

// The rule by which a query word nothing holds may be corrected into a
// word of the index: never a word of three letters or fewer; the
// correction begins with the same letter and has four letters at least;
// Damerau–Levenshtein distance at most 1 for a word of up to six letters,
// at most 2 beyond; and a word of the guarded ones (the drug names the
// program knows) typed is never corrected into another of them. One
// place, so that the rule is tested as a table.
struct NearWordRule {
  static constexpr std::size_t kNeverBelow = 4;   // shorter words are never corrected
  static constexpr std::size_t kShortest = 4;     // the fewest letters of a correction
  static constexpr std::size_t kOneEditUpTo = 6;  // letters; two edits beyond
  static int Limit(std::size_t letters) { return letters <= kOneEditUpTo ? 1 : 2; }
  static bool MayCorrect(std::string_view typed) { return typed.size() >= kNeverBelow; }
  // Whether `typed` may become `into`, which is within the distance;
  // `guardedTyped`, `guardedInto`: each is a guarded word.
  static bool MayBecome(std::string_view typed, std::string_view into, bool guardedTyped, bool guardedInto) {
    return MayCorrect(typed) && into.size() >= kShortest && into[0] == typed[0] &&
           !(guardedTyped && guardedInto && typed != into);
  }
};

// Damerau–Levenshtein distance (adjacent transpositions, no substring
// edited twice) between two words, or `limit + 1` when it is beyond
// `limit`.
int EditDistance(std::string_view a, std::string_view b, int limit);

}  // namespace misadose
