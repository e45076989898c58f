#include "find/find_index.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "records/block_heap.h"
#include "records/shelf.h"
#include "records/shown_lines.h"
#include "records/topic_table.h"
#include "text/fields.h"

namespace misadose {

namespace {

std::string_view Trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The incidents in the order the main menu reaches them.
std::vector<int> IncidentsInMenuOrder() {
  std::vector<int> order;
  for (const DrugClass& c : DrugClasses()) {
    for (const Offer& o : c.offers) {
      if (std::find(order.begin(), order.end(), o.incident) == order.end()) order.push_back(o.incident);
    }
  }
  return order;
}

}  // namespace

FindIndex::FindIndex() {
  AddNames();
  lines_.Seal();
}

void FindIndex::Add(const FindEntry& entry, std::string_view text, int context) {
  if (lines_.AddLine(text, context, entry.IsName())) entries_.push_back(entry);
}

// The words every line of an incident stands under: its title, the
// classes that lead to it and their agents; and the topic's name.
int FindIndex::TopicContext(int incident, Topic topic) {
  const std::pair<int, int> key{incident, static_cast<int>(topic)};
  if (!contextKeys_.empty() && contextKeys_.back() == key) return contextIds_.back();
  for (std::size_t k = 0; k < contextKeys_.size(); ++k) {
    if (contextKeys_[k] == key) return contextIds_[k];
  }
  std::vector<std::string_view> words{TopicName(topic)};
  if (incident > 0) {
    words.push_back(IncidentTitle(incident));
    for (const DrugClass& c : DrugClasses()) {
      for (const Offer& o : c.offers) {
        if (o.incident != incident) continue;
        words.push_back(c.name);
        for (std::string_view agent : o.agents) words.push_back(agent);
      }
    }
  }
  const int id = lines_.AddContext(words);
  contextKeys_.push_back(key);
  contextIds_.push_back(id);
  return id;
}

// What a name stands under: the title of the incident it leads to and the
// class (each agent is a name of its own).
int FindIndex::NameContext(const DrugClass& c, const Offer& offer) {
  const std::array<std::string_view, 2> words{IncidentTitle(offer.incident), c.name};
  return lines_.AddContext(words);
}

void FindIndex::AddNames() {
  const std::span<const DrugClass> classes = DrugClasses();
  for (int c = 0; c < static_cast<int>(classes.size()); ++c) {
    const DrugClass& dc = classes[static_cast<std::size_t>(c)];
    for (int o = 0; o < static_cast<int>(dc.offers.size()); ++o) {
      const Offer& offer = dc.offers[static_cast<std::size_t>(o)];
      FindEntry e;
      e.drugClass = c;
      e.offer = o;
      e.incident = offer.incident;
      const int context = NameContext(dc, offer);
      // A class that leads to one incident by several kinds (cyclosporin)
      // is listed once for it.
      bool seen = false;
      for (int earlier = 0; earlier < o; ++earlier) seen = seen || dc.offers[static_cast<std::size_t>(earlier)].incident == offer.incident;
      if (!seen) {
        e.kind = FindEntry::Kind::kClass;
        Add(e, dc.name, context);
      }
      e.kind = FindEntry::Kind::kKind;
      Add(e, KindName(offer.kind), context);
    }
  }
  // The agents, each once for every incident it leads to from its class;
  // a heading of the agents window ("prototype for:") is not a name.
  for (int c = 0; c < static_cast<int>(classes.size()); ++c) {
    const DrugClass& dc = classes[static_cast<std::size_t>(c)];
    std::vector<std::pair<std::string_view, int>> listed;
    for (int o = 0; o < static_cast<int>(dc.offers.size()); ++o) {
      const Offer& offer = dc.offers[static_cast<std::size_t>(o)];
      for (std::string_view agent : offer.agents) {
        agent = Trimmed(agent);
        if (agent.empty() || agent.back() == ':') continue;
        const std::pair<std::string_view, int> key{agent, offer.incident};
        if (std::find(listed.begin(), listed.end(), key) != listed.end()) continue;
        listed.push_back(key);
        FindEntry e;
        e.kind = FindEntry::Kind::kAgent;
        e.drugClass = c;
        e.offer = o;
        e.incident = offer.incident;
        Add(e, agent, NameContext(dc, offer));
      }
    }
  }
}

FindIndex::FindIndex(const DataFiles& files) {
  AddNames();
  // The readers fill a shelf of the index's own, with line blocks from a
  // heap of its own: the program's shelf and heap are the topics'.
  BlockHeap heap;
  auto shelf = std::make_unique<TopicShelf>();
  LineBlocks blocks(heap, *shelf);
  const auto addTopic = [&](const TopicLines& topic) {
    // A list every incident shares gives no line unless it was read.
    if (Describe(topic.topic).Shared() && !topic.missing.empty()) return;
    const int context = TopicContext(topic.incident, topic.topic);
    FindEntry e;
    e.incident = topic.incident;
    e.topic = topic.topic;
    for (const ShownLine& line : topic.lines) {
      if (line.closing) continue;
      e.place = line.place;
      Add(e, line.text, context);
    }
  };
  for (int incident : IncidentsInMenuOrder()) {
    for (const TopicDescriptor& topic : TopicTable()) {
      if (!topic.Shared()) addTopic(ReadShownLines(topic, files, incident, *shelf, heap));
    }
  }
  for (const TopicDescriptor& topic : TopicTable()) {
    if (topic.Shared()) addTopic(ReadShownLines(topic, files, 0, *shelf, heap));
  }
  lines_.Seal();
  entries_.shrink_to_fit();
}

std::vector<int> FindIndex::Matching(const LineQuery& query, const std::vector<int>* within) const {
  std::vector<int> out;
  for (const Match& m : Ranked(query, within)) out.push_back(m.line);
  return out;
}

namespace {
std::string KeyOf(const LineQuery& q) {
  std::string key;
  for (const std::string& w : q.Words()) {
    key += w;
    key += ' ';
  }
  return key;
}
}  // namespace

void FindSearch::Keep() {
  Answer a{KeyOf(typed_), typed_, shown_, replaced_, replacement_, matches_, ranked_};
  std::erase_if(kept_, [&](const Answer& k) { return k.key == a.key; });
  kept_.push_back(std::move(a));
  std::size_t entries = 0;
  for (const Answer& k : kept_) entries += k.matches.size() + k.ranked.size();
  while (!kept_.empty() && (kept_.size() > kKept || entries > kKeptEntries)) {
    entries -= kept_.front().matches.size() + kept_.front().ranked.size();
    kept_.erase(kept_.begin());
  }
}

void FindSearch::Set(std::string_view cp437Query) {
  LineQuery next(cp437Query);
  const std::string key = KeyOf(next);
  for (const Answer& a : kept_) {
    if (a.key != key) continue;
    typed_ = a.typed;
    shown_ = a.shown;
    replaced_ = a.replaced;
    replacement_ = a.replacement;
    matches_ = a.matches;
    ranked_ = a.ranked;
    return;
  }
  std::vector<FindIndex::Match> found;
  if (!next.Empty()) {
    const bool narrows = !typed_.Empty() && next.Narrows(typed_);
    found = index_.Ranked(next, narrows ? &matches_ : nullptr);
  }
  typed_ = next;
  shown_ = std::move(next);
  replaced_ = false;
  replacement_.clear();
  matches_.clear();
  matches_.reserve(found.size());
  for (const FindIndex::Match& m : found) matches_.push_back(m.line);
  if (found.empty() && !typed_.Empty()) {
    // Nothing as typed: each word nothing holds, replaced by its nearest.
    std::string near;
    bool replaced = false, complete = true;
    for (const std::string& w : typed_.Words()) {
      std::string use = w;
      if (!index_.Lines().Holds(w)) {
        const std::optional<std::string> n = index_.Lines().Nearest(w);
        if (!n) complete = false;
        if (n) use = *n;
        replaced = true;
      }
      if (!near.empty()) near += ' ';
      near += use;
    }
    if (replaced && complete) {
      LineQuery alternative(near);
      found = index_.Ranked(alternative);
      if (!found.empty()) {
        shown_ = std::move(alternative);
        replaced_ = true;
        replacement_ = std::move(near);
      }
    }
  }
  Rank(found);
  if (!typed_.Empty()) Keep();
}

void FindSearch::Rank(const std::vector<FindIndex::Match>& found) {
  // A sort by counting: the ranks a query gives are few.
  std::vector<std::uint32_t> ranks;
  for (const FindIndex::Match& m : found) {
    if (std::find(ranks.begin(), ranks.end(), m.rank) == ranks.end()) ranks.push_back(m.rank);
  }
  std::sort(ranks.begin(), ranks.end());
  std::vector<std::size_t> at(ranks.size() + 1, 0);
  std::vector<std::size_t> of(found.size());
  std::size_t lastRank = 0;
  for (std::size_t k = 0; k < found.size(); ++k) {
    if (ranks[lastRank] != found[k].rank) {
      lastRank = static_cast<std::size_t>(std::lower_bound(ranks.begin(), ranks.end(), found[k].rank) - ranks.begin());
    }
    of[k] = lastRank;
    ++at[lastRank + 1];
  }
  for (std::size_t r = 0; r < ranks.size(); ++r) at[r + 1] += at[r];
  ranked_.assign(found.size(), 0);
  for (std::size_t k = 0; k < found.size(); ++k) ranked_[at[of[k]]++] = found[k].line;
}

}  // namespace misadose
