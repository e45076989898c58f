// What Find looks through: the names of the main menu (every class or
// single drug, every kind of incident offered for it, every agent its
// agents windows list) and every line of every topic of every incident,
// read through the topics' own readers into storage of its own, each
// under the words of where it stands. The search itself is LineIndex's;
// this gathers what it searches and keeps where each line leads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "find/line_index.h"
#include "records/catalogue.h"
#include "records/data_files.h"
#include "records/topic_place.h"

namespace misadose {

struct FindEntry {
  // A name of the main menu, a line of a topic, or the entry of a whole
  // topic of an incident (which a word naming the topic finds).
  enum class Kind : std::uint8_t { kClass, kKind, kAgent, kText, kTopic };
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

  bool IsName() const { return kind == Kind::kClass || kind == Kind::kKind || kind == Kind::kAgent; }
  bool IsLine() const { return kind == Kind::kText; }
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

  int Size() const { return lines_.Size(); }
  // The memory the index holds, in bytes.
  std::size_t Bytes() const { return lines_.Bytes() + entries_.capacity() * sizeof(FindEntry); }
  const FindEntry& Entry(int i) const { return entries_.at(static_cast<std::size_t>(i)); }
  // The name or line as shown (code page 437, without leading or trailing
  // blanks), and folded, byte for byte. The case window's lines are kept
  // as the window shows them, each label with its value.
  std::string_view Text(int i) const { return lines_.Text(i); }
  std::string_view Folded(int i) const { return lines_.Folded(i); }
  const LineIndex& Lines() const { return lines_; }

  // The entries that hold every word of the query, in the entry itself or
  // in what it stands under (a name: the title of the incident it leads
  // to, its class and agents; a line: the incident's title, classes and
  // agents, and the topic's name), in index order; only among `within`
  // (entries in index order) when it is given.
  std::vector<int> Matching(const LineQuery& query, const std::vector<int>* within = nullptr) const;
  // The same, with each one's rank (LineRank).
  using Match = LineIndex::Match;
  std::vector<Match> Ranked(const LineQuery& query, const std::vector<int>* within = nullptr) const {
    return lines_.Find(query, within);
  }

 private:
  void AddNames();
  // An entry for each topic of each incident, under the incident's words.
  void AddTopics();
  int NameContext(const DrugClass& c, const Offer& offer);
  // Adds a line under a context; nothing for one that is blank.
  void Add(const FindEntry& entry, std::string_view text, int context, int tag = 0);
  // The context of the lines of one incident's topic (incident 0: the
  // shared lists), made at its first use.
  int TopicContext(int incident, Topic topic);

  std::vector<FindEntry> entries_;
  LineIndex lines_;
  std::vector<std::pair<int, int>> contextKeys_;  // (incident, topic) of each topic context
  std::vector<int> contextIds_;
};

// The matches of a query as it is typed, best first (LineRank, then index
// order). A query that only grew narrows the matches of the one before
// instead of looking through everything again, and the answers to the
// last few queries are kept, so that Backspace back to one of them costs
// no search. The query is read with the ward abbreviations
// (records/abbreviations.h). When the query as typed matches nothing:
// - a drug asked with a route none of its incidents has is asked under its
//   class with that route, or, when its class has none either, without
//   the route (Said() tells which);
// - else each of its words that nothing holds is replaced by the word of
//   the index that stands in for it (LineIndex::Nearest, by NearWordRule;
//   drug names are never turned into one another), and the matches of
//   that query are given instead;
// - else the matches of the most words are given, when what they keep
//   cannot leave out the drug asked (Said() names the words left out).
class FindSearch {
 public:
  explicit FindSearch(const FindIndex& index) : index_(index) {}

  void Set(std::string_view cp437Query);
  // The query whose matches are given: the one typed, or the one put in
  // its place.
  const LineQuery& Query() const { return shown_; }
  bool Typed() const { return !replaced_; }
  // The query of near words, folded, its words joined by blanks; empty
  // when no word was replaced by a near one.
  const std::string& Replacement() const { return replacement_; }
  // What the count line says in place of the count when the query shown is
  // not the one typed and not one of near words; empty otherwise.
  const std::string& Said() const { return said_; }
  // A warning the reader must not miss: a drug name that a correction put
  // in place of a word typed, an abbreviation of more than one drug, a
  // drug found under its class; empty when there is none.
  const std::string& Warning() const { return warning_; }
  std::span<const int> Results() const { return ranked_; }

 private:
  void Rank(const std::vector<FindIndex::Match>& found);
  // The steps taken when the query typed matches nothing; each true when
  // it found matches (in `found`).
  bool UnderTheClass(std::vector<FindIndex::Match>& found);
  bool Corrected(std::vector<FindIndex::Match>& found);
  bool Partly(std::vector<FindIndex::Match>& found);

  // One answer: the query typed and everything it gave.
  struct Answer {
    std::string key;  // the typed query's Key()
    LineQuery typed, shown;
    bool replaced = false;
    std::string replacement, said, warning;
    std::vector<int> matches;  // of the query typed, in index order
    std::vector<int> ranked;
  };
  static constexpr std::size_t kKept = 24;
  static constexpr std::size_t kKeptEntries = 400'000;  // at most, over all answers kept
  void Keep();

  const FindIndex& index_;
  LineQuery typed_, shown_;
  bool replaced_ = false;
  std::string replacement_, said_, warning_;
  std::vector<int> matches_;  // of the query typed, in index order
  std::vector<int> ranked_;
  std::vector<Answer> kept_;  // latest last
};

}  // namespace misadose
