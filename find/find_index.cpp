#include "find/find_index.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "records/abbreviations.h"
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
  AddTopics();
  lines_.Seal();
}

void FindIndex::Add(const FindEntry& entry, std::string_view text, int context, int tag) {
  if (lines_.AddLine(text, context, entry.IsName(), tag)) entries_.push_back(entry);
}

// Each topic of each incident, by its name in the topic menu and tagged
// with its number there, so that a word naming a topic ("management")
// finds it under the incidents the other words name.
void FindIndex::AddTopics() {
  for (int incident : IncidentsInMenuOrder()) {
    for (const TopicDescriptor& topic : TopicTable()) {
      FindEntry e;
      e.kind = FindEntry::Kind::kTopic;
      e.incident = incident;
      e.topic = topic.id;
      Add(e, topic.menuName, TopicContext(incident, topic.id), static_cast<int>(topic.id) + 1);
    }
  }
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

FindIndex::FindIndex(const DataFiles& set) {
  // Every topic of every incident reads from the same nine files, each
  // read whole once here, all from one data set: 135 opens and some 350
  // reads otherwise, which took 60 % of the time of a build on the sample
  // set (2.0 ms against 0.8 ms); the bytes go when the index is built.
  const PinnedFiles files(set, kSetRounds, PinnedFiles::Holding::kBytes);
  // The lines' text is at most the files' bytes, and the names'.
  lines_.Reserve(static_cast<std::size_t>(SetBytes(files)) + 16 * 1024);
  AddNames();
  AddTopics();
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

void FindSearch::Keep() {
  Answer a{typed_.Key(), typed_, shown_, replaced_, replacement_, said_, warning_, matches_, ranked_};
  std::erase_if(kept_, [&](const Answer& k) { return k.key == a.key; });
  kept_.push_back(std::move(a));
  std::size_t entries = 0;
  for (const Answer& k : kept_) entries += k.matches.size() + k.ranked.size();
  while (!kept_.empty() && (kept_.size() > kKept || entries > kKeptEntries)) {
    entries -= kept_.front().matches.size() + kept_.front().ranked.size();
    kept_.erase(kept_.begin());
  }
}

namespace {

// Whether a query word names a drug: a word of the names of the classes
// and agents, or an abbreviation.
bool NamesADrug(const search::QueryWord& w) {
  if (w.abbreviation != nullptr) return true;
  return w.route < 0 && w.topic == 0 && w.text.size() >= 4 && IsDrugWord(w.text);
}

// Whether an offer's kind or incident goes by a route.
bool GoesBy(const Offer& o, int route) {
  const LineQuery r(std::vector<search::QueryWord>{search::MeaningOf(search::RouteTitleWord(route))});
  return r.Matches(search::Fold(KindName(o.kind))) || r.Matches(search::Fold(IncidentTitle(o.incident)));
}

std::string Quoted(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ", ";
    out += '"' + w + '"';
  }
  return out;
}

}  // namespace

void FindSearch::Set(std::string_view cp437Query) {
  LineQuery next(cp437Query, WardAbbreviations());
  const std::string key = next.Key();
  for (const Answer& a : kept_) {
    if (a.key != key) continue;
    typed_ = a.typed;
    shown_ = a.shown;
    replaced_ = a.replaced;
    replacement_ = a.replacement;
    said_ = a.said;
    warning_ = a.warning;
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
  said_.clear();
  warning_.clear();
  matches_.clear();
  matches_.reserve(found.size());
  for (const FindIndex::Match& m : found) matches_.push_back(m.line);
  // An abbreviation of more than one drug, or of a drug listed by its
  // class only, is shown for what it is.
  for (const search::QueryWord& w : typed_.Terms()) {
    if (w.abbreviation == nullptr) continue;
    const std::string_view byClass = ClassOnly(*w.abbreviation);
    if (w.abbreviation->means.size() > 1) {
      warning_ = "\"" + w.text + "\" may mean " + std::string(w.abbreviation->drug) + ": both are shown";
    } else if (!byClass.empty() && w.text == w.abbreviation->drug) {
      warning_ = "\"" + w.text + "\" is listed under its class: " + std::string(byClass);
    } else if (!byClass.empty()) {
      warning_ = "\"" + w.text + "\" is " + std::string(w.abbreviation->drug) + ", listed under its class: " +
                 std::string(byClass);
    }
  }
  if (found.empty() && !typed_.Empty()) {
    static_cast<void>(UnderTheClass(found) || Corrected(found) || Partly(found));
  }
  Rank(found);
  if (!typed_.Empty()) Keep();
}

// A drug with a route its incidents lack: the route under the drug's
// class, or the drug by every route.
bool FindSearch::UnderTheClass(std::vector<FindIndex::Match>& found) {
  const std::span<const search::QueryWord> terms = typed_.Terms();
  for (const search::QueryWord& route : terms) {
    if (route.route < 0) continue;
    for (const search::QueryWord& drug : terms) {
      if (&drug == &route || !NamesADrug(drug)) continue;
      // The names the drug word stands in: its classes, and its agents'
      // offers.
      std::vector<std::pair<int, int>> offers;  // class, offer
      for (const FindIndex::Match& m : index_.Ranked(LineQuery(std::vector<search::QueryWord>{drug}))) {
        const FindEntry& e = index_.Entry(m.line);
        if (LineRank::ContextOnly(m.rank) != 0 || (e.kind != FindEntry::Kind::kClass && e.kind != FindEntry::Kind::kAgent)) {
          continue;
        }
        const DrugClass& c = DrugClasses()[static_cast<std::size_t>(e.drugClass)];
        for (int o = 0; o < static_cast<int>(c.offers.size()); ++o) {
          const bool own = e.kind == FindEntry::Kind::kClass ||
                           std::ranges::any_of(c.offers[static_cast<std::size_t>(o)].agents, [&](std::string_view a) {
                             return Trimmed(a) == index_.Text(m.line);
                           });
          if (own) offers.emplace_back(e.drugClass, o);
        }
      }
      if (offers.empty()) continue;
      const auto by = [&](const std::pair<int, int>& p) {
        return GoesBy(DrugClasses()[static_cast<std::size_t>(p.first)].offers[static_cast<std::size_t>(p.second)],
                      route.route);
      };
      if (std::ranges::any_of(offers, by)) continue;  // the drug has the route: no match for other reasons
      // The drug's class, where it has the route.
      int byClass = -1;
      for (const auto& [c, o] : offers) {
        const DrugClass& dc = DrugClasses()[static_cast<std::size_t>(c)];
        if (byClass < 0 && std::ranges::any_of(dc.offers, [&](const Offer& of) { return GoesBy(of, route.route); })) {
          byClass = c;
        }
      }
      const std::string_view routeName = search::RouteName(route.route);
      std::vector<search::QueryWord> words;
      std::string shown;
      if (byClass >= 0) {
        const std::string_view className = DrugClasses()[static_cast<std::size_t>(byClass)].name;
        // The class by the words of its name; the drug's word gives way.
        const std::string folded = search::Fold(className);
        for (std::size_t at = 0; at < folded.size();) {
          const std::size_t end = std::min(folded.find(' ', at), folded.size());
          if (end > at) words.push_back(search::MeaningOf(folded.substr(at, end - at)));
          at = end + 1;
        }
        for (const search::QueryWord& w : terms) {
          if (&w != &drug) words.push_back(w);
        }
        shown = std::string(className) + " \xc4 " + std::string(routeName);
      } else {
        // No incident of the class by that route: the drug by every route.
        for (const search::QueryWord& w : terms) {
          if (&w != &route) words.push_back(w);
        }
        shown = std::string(DrugClasses()[static_cast<std::size_t>(offers.front().first)].name);
      }
      LineQuery alternative(std::move(words));
      found = index_.Ranked(alternative);
      if (found.empty()) continue;
      shown_ = std::move(alternative);
      replaced_ = true;
      said_ = drug.text + " has no " + std::string(routeName) + " incident; showing " + shown;
      return true;
    }
  }
  return false;
}

// Each word nothing holds, replaced by the word that stands in for it.
bool FindSearch::Corrected(std::vector<FindIndex::Match>& found) {
  std::string near;
  std::vector<search::QueryWord> words;
  bool replaced = false;
  std::vector<std::string> drugs;  // "typed" → "drug" for each drug name put in
  for (const search::QueryWord& w : typed_.Terms()) {
    search::QueryWord use = w;
    if (!index_.Lines().Holds(w)) {
      const std::optional<std::string> n = index_.Lines().Nearest(w.text, DrugWords());
      if (!n) return false;
      use = search::MeaningOf(*n, WardAbbreviations());
      replaced = true;
      if (IsDrugWord(*n)) drugs.push_back("\"" + w.text + "\" was changed to the drug \"" + *n + "\"");
    }
    if (!near.empty()) near += ' ';
    near += use.text;
    words.push_back(std::move(use));
  }
  if (!replaced) return false;
  LineQuery alternative(std::move(words));
  found = index_.Ranked(alternative);
  if (found.empty()) return false;
  shown_ = std::move(alternative);
  replaced_ = true;
  replacement_ = std::move(near);
  if (!drugs.empty()) {
    std::string said = "CHECK THE DRUG: ";
    for (std::size_t k = 0; k < drugs.size(); ++k) said += (k > 0 ? "; " : "") + drugs[k];
    warning_ = std::move(said);
  }
  return true;
}

// The matches of the most words, leaving out as few as give any. Never
// when what is kept may have lost the drug asked: what is kept names a
// drug, or no word left out is short enough to be an abbreviation Find
// does not know, nor a drug's name.
bool FindSearch::Partly(std::vector<FindIndex::Match>& found) {
  const std::span<const search::QueryWord> terms = typed_.Terms();
  const std::size_t n = terms.size();
  if (n < 2 || n > 12) return false;
  // Two words left out only of a short query, so that the searches stay
  // few (at most ten).
  const std::size_t most = n <= 4 ? 2 : 1;
  for (std::size_t left = 1; left <= std::min(most, n - 1); ++left) {
    std::vector<FindIndex::Match> best;
    std::vector<std::size_t> bestOut;
    // Every way of leaving out `left` words, the last words first.
    std::vector<std::vector<std::size_t>> ways;
    std::vector<std::size_t> way(left);
    for (std::size_t k = 0; k < left; ++k) way[k] = k;
    for (;;) {
      ways.push_back(way);
      std::size_t k = left;
      while (k > 0 && way[k - 1] == n - left + k - 1) --k;
      if (k == 0) break;
      ++way[k - 1];
      for (std::size_t j = k; j < left; ++j) way[j] = way[j - 1] + 1;
    }
    for (auto it = ways.rbegin(); it != ways.rend(); ++it) {
      const std::vector<std::size_t>& out = *it;
      std::vector<search::QueryWord> kept;
      bool keptDrug = false, riskyOut = false;
      for (std::size_t k = 0; k < n; ++k) {
        if (std::find(out.begin(), out.end(), k) != out.end()) {
          riskyOut = riskyOut || terms[k].text.size() <= 3 || NamesADrug(terms[k]);
          continue;
        }
        keptDrug = keptDrug || NamesADrug(terms[k]);
        kept.push_back(terms[k]);
      }
      if (!keptDrug && riskyOut) continue;
      std::vector<FindIndex::Match> got = index_.Ranked(LineQuery(std::move(kept)));
      const auto top = [](const std::vector<FindIndex::Match>& v) {
        std::uint32_t r = UINT32_MAX;
        for (const FindIndex::Match& m : v) r = std::min(r, m.rank);
        return r;
      };
      if (!got.empty() && (best.empty() || top(got) < top(best) || (top(got) == top(best) && got.size() > best.size()))) {
        best = std::move(got);
        bestOut = out;
      }
    }
    if (best.empty()) continue;
    std::vector<std::string> without;
    std::vector<search::QueryWord> kept;
    for (std::size_t k = 0; k < n; ++k) {
      if (std::find(bestOut.begin(), bestOut.end(), k) != bestOut.end()) {
        without.push_back(terms[k].text);
      } else {
        kept.push_back(terms[k]);
      }
    }
    found = std::move(best);
    shown_ = LineQuery(std::move(kept));
    replaced_ = true;
    said_ = "no match for every word; showing matches without " + Quoted(without);
    return true;
  }
  return false;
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
