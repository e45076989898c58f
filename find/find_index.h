// What Find looks through: the names of the main menu (every class or
// single drug, every kind of incident offered for it, every agent its
// agents windows list) and every line of every topic of every incident,
// read through the topics' own readers into storage of its own. Each line
// is kept as shown and folded (text/search.h), so that a match found in the
// folded text stands at the same place in the line shown.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/catalogue.h"
#include "records/data_files.h"
#include "records/topic_place.h"
#include "text/search.h"

namespace misadose {

struct FindEntry {
  enum class Kind : std::uint8_t { kClass, kKind, kAgent, kText };
  Kind kind = Kind::kText;
  // Names: the class of the main menu and the offer (the kind in its
  // "Incident" submenu) the name leads to.
  int drugClass = -1;
  int offer = -1;
  // The incident a name leads to, or whose topic holds the line; 0 for the
  // two lists every incident shares (the case and non-English references).
  int incident = 0;
  // Lines: the topic and the line in it.
  Topic topic = Topic::kCases;
  TopicPlace place{};

  bool IsName() const { return kind != Kind::kText; }
};

class FindIndex {
 public:
  // The names alone, which need no data file.
  FindIndex();
  // The names, then the lines of the topics of the data files `files`
  // holds: the incidents in the order of the main menu, each one's topics
  // in the order of the topic menu, then the two shared lists. A file that
  // cannot be opened gives no line; a damaged one gives what its reader
  // makes of it, within the readers' limits.
  explicit FindIndex(const DataFiles& files);

  int Size() const { return static_cast<int>(slots_.size()); }
  // The memory the index holds, in bytes.
  std::size_t Bytes() const {
    return text_.capacity() + folded_.capacity() + starts_.capacity() + slots_.capacity() * sizeof(Slot) +
           entries_.capacity() * sizeof(FindEntry);
  }
  const FindEntry& Entry(int i) const { return entries_.at(static_cast<std::size_t>(i)); }
  // The name or line as shown (code page 437, without leading or trailing
  // blanks), and folded, byte for byte. In the folded form the labels of
  // the case window's lines are left out (as bytes no query holds), so that
  // "dose" finds a dose, not every "Dose (mean/mg):".
  std::string_view Text(int i) const;
  std::string_view Folded(int i) const;

  // The entries that hold every word of the query, in index order; only
  // among `within` (entries in index order) when it is given.
  std::vector<int> Matching(const search::Query& query, const std::vector<int>* within = nullptr) const;
  // The same, with each one's rank (search::Query::Rank).
  struct Match {
    int entry;
    int rank;
  };
  std::vector<Match> Ranked(const search::Query& query, const std::vector<int>* within = nullptr) const;

 private:
  // What a search looks at first, kept apart from the entries so that a
  // pass over many of them stays in few cache lines.
  struct Slot {
    std::uint64_t bytes = 0;       // which kinds of byte the folded text holds (ByteSet)
    std::uint64_t startBytes = 0;  // which kinds begin a word there
    std::array<std::uint64_t, 4> pairs{};  // which pairs of bytes stand side by side there (PairSet)
    std::uint32_t at = 0;          // in text_ and folded_
    std::uint32_t startsAt = 0;    // its search::WordStarts, in starts_
    std::uint8_t length = 0;
    std::uint8_t starts = 0;
  };
  void AddNames();
  // Adds a line; nothing for one that is blank. `folded` (the same length
  // as `text`), when given, stands for the fold of `text`.
  void Add(const FindEntry& entry, std::string_view text, std::string_view folded = {});
  static bool MayHold(const Slot& slot, std::uint64_t bytes, const std::array<std::uint64_t, 4>& pairs) {
    return (slot.bytes & bytes) == bytes && (slot.pairs[0] & pairs[0]) == pairs[0] &&
           (slot.pairs[1] & pairs[1]) == pairs[1] && (slot.pairs[2] & pairs[2]) == pairs[2] &&
           (slot.pairs[3] & pairs[3]) == pairs[3];
  }

  std::vector<FindEntry> entries_;
  std::vector<Slot> slots_;
  std::string text_, folded_;
  std::vector<std::uint8_t> starts_;
};

// The matches of a query as it is typed, best first: the names, then the
// lines where every word begins a word, then the other lines, each group
// in index order. A query that only grew narrows the matches of the one
// before instead of looking through everything again.
class FindSearch {
 public:
  explicit FindSearch(const FindIndex& index) : index_(index) {}

  void Set(std::string_view cp437Query);
  const search::Query& Query() const { return query_; }
  std::span<const int> Results() const { return ranked_; }

 private:
  const FindIndex& index_;
  search::Query query_;
  std::vector<int> matches_;  // in index order
  std::vector<int> ranked_;
};

}  // namespace misadose
