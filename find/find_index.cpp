#include "find/find_index.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "records/block_heap.h"
#include "records/cases.h"
#include "records/shelf.h"
#include "records/shown_lines.h"
#include "records/topic_table.h"
#include "text/fields.h"

namespace misadose {

namespace {

// What no query holds (the typed characters are printable): it stands in
// the folded text for the bytes that must not match, and between entries.
constexpr char kNoMatch = '\x01';

// A byte's bit in the set of those a text holds: one for each letter and
// digit, the others sharing the rest.
constexpr std::uint64_t ByteBit(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return std::uint64_t{1} << (b - 'a');
  if (b >= '0' && b <= '9') return std::uint64_t{1} << (26 + b - '0');
  return std::uint64_t{1} << (36 + b % 28);
}

std::uint64_t ByteSet(std::string_view folded) {
  std::uint64_t set = 0;
  for (char c : folded) set |= ByteBit(c);
  return set;
}

std::uint64_t ByteSet(const search::Query& query) {
  std::uint64_t set = 0;
  for (const std::string& w : query.Words()) set |= ByteSet(w);
  return set;
}

// The pairs of bytes side by side in a text, hashed into 256 bits: a text
// that lacks a pair of a word cannot hold the word, and with some 75 pairs
// to a line most lines that do not hold a word of three or more bytes are
// passed over without a look at their text.
using PairBits = std::array<std::uint64_t, 4>;
void AddPairs(std::string_view folded, PairBits& bits) {
  for (std::size_t i = 1; i < folded.size(); ++i) {
    const unsigned h = (static_cast<unsigned char>(folded[i - 1]) * 131u + static_cast<unsigned char>(folded[i])) % 251u;
    bits[h / 64] |= std::uint64_t{1} << (h % 64);
  }
}
PairBits PairSet(const search::Query& query) {
  PairBits bits{};
  for (const std::string& w : query.Words()) AddPairs(w, bits);
  return bits;
}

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

template <std::size_t N>
void Blot(Chars<N>& field) {
  std::fill_n(field.begin(), Length(field), kNoMatch);
}

// The lines of the case window with every value's bytes blotted out: where
// a byte of a built line is not blotted here, it is a label's.
CaseLines ValuePositions(CaseRecord record) {
  Blot(record.numberOfCases);
  for (auto& pair : record.pairs) {
    for (auto& line : pair) Blot(line);
  }
  Blot(record.numberOfDeaths);
  return BuildCaseLines(record);
}

}  // namespace

FindIndex::FindIndex() { AddNames(); }

std::string_view FindIndex::Text(int i) const {
  const Slot& s = slots_.at(static_cast<std::size_t>(i));
  return std::string_view(text_).substr(s.at, s.length);
}


std::string_view FindIndex::Folded(int i) const {
  const Slot& s = slots_.at(static_cast<std::size_t>(i));
  return std::string_view(folded_).substr(s.at, s.length);
}

void FindIndex::Add(const FindEntry& entry, std::string_view text, std::string_view folded) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  // Every line is a screen line or shorter; the lengths are kept in a byte.
  const std::size_t length = std::min<std::size_t>(text.find_last_not_of(' ') - first + 1, 255);
  text = text.substr(first, length);
  std::string fold = folded.empty() ? search::Fold(text) : std::string(folded.substr(first, length));
  if (fold.find_first_not_of(kNoMatch) == std::string::npos) return;  // nothing that can match
  const std::vector<std::uint8_t> starts = search::WordStarts(fold);
  Slot slot;
  slot.bytes = ByteSet(fold);
  AddPairs(fold, slot.pairs);
  for (std::uint8_t at : starts) slot.startBytes |= ByteBit(fold[at]);
  slot.at = static_cast<std::uint32_t>(text_.size());
  slot.startsAt = static_cast<std::uint32_t>(starts_.size());
  slot.length = static_cast<std::uint8_t>(std::min<std::size_t>(length, 255));
  slot.starts = static_cast<std::uint8_t>(std::min<std::size_t>(starts.size(), 255));
  starts_.insert(starts_.end(), starts.begin(), starts.begin() + slot.starts);
  entries_.push_back(entry);
  text_.append(text);
  text_.push_back('\n');
  folded_.append(fold);
  folded_.push_back(kNoMatch);
  slots_.push_back(slot);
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
      // A class that leads to one incident by several kinds (cyclosporin)
      // is listed once for it.
      bool seen = false;
      for (int earlier = 0; earlier < o; ++earlier) seen = seen || dc.offers[static_cast<std::size_t>(earlier)].incident == offer.incident;
      if (!seen) {
        e.kind = FindEntry::Kind::kClass;
        Add(e, dc.name);
      }
      e.kind = FindEntry::Kind::kKind;
      Add(e, KindName(offer.kind));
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
        Add(e, agent);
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
    // In the case window only the values are searched, not their labels.
    std::optional<CaseLines> values;
    if (topic.topic == Topic::kCases && shelf->cases) values = ValuePositions(*shelf->cases);
    FindEntry e;
    e.incident = topic.incident;
    e.topic = topic.topic;
    for (const ShownLine& line : topic.lines) {
      if (line.closing) continue;
      e.place = line.place;
      if (values && line.place.in == TopicPlace::In::kLines) {
        const auto& mask = (*values)[line.place.line];
        std::string folded = search::Fold(line.text);
        for (std::size_t j = 0; j < folded.size(); ++j) {
          if (j >= Length(mask) || mask[j] != kNoMatch) folded[j] = kNoMatch;
        }
        Add(e, line.text, folded);
      } else {
        Add(e, line.text);
      }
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
  text_.shrink_to_fit();
  folded_.shrink_to_fit();
  starts_.shrink_to_fit();
  slots_.shrink_to_fit();
  entries_.shrink_to_fit();
}

std::vector<FindIndex::Match> FindIndex::Ranked(const search::Query& query, const std::vector<int>* within) const {
  std::vector<Match> out;
  const std::uint64_t bytes = ByteSet(query);
  const PairBits pairs = PairSet(query);
  const std::string_view folded = folded_;
  const std::span<const std::uint8_t> starts = starts_;
  const std::span<const std::string> words = query.Words();
  const auto consider = [&](int i) {
    const Slot& slot = slots_[static_cast<std::size_t>(i)];
    if (!MayHold(slot, bytes, pairs)) return;
    int rank = 0;
    for (const std::string& w : words) {
      // A letter or digit alone: the byte sets tell all. Otherwise a word
      // whose first byte begins no word there stands only inside words.
      const std::uint64_t first = ByteBit(w[0]);
      if (w.size() == 1 && search::IsWordByte(w[0])) {
        rank += (slot.startBytes & first) != 0 ? 0 : 1;
        continue;
      }
      const std::string_view text = folded.substr(slot.at, slot.length);
      const int place = (slot.startBytes & first) != 0 || !search::IsWordByte(w[0])
                            ? search::WordPlace(text, starts.subspan(slot.startsAt, slot.starts), w)
                            : search::WordPlace(text, {}, w) < 0 ? -1 : 1;
      if (place < 0) return;
      rank += place;
    }
    out.push_back(Match{i, rank});
  };
  if (within != nullptr) {
    for (int i : *within) {
      if (i >= 0 && i < Size()) consider(i);
    }
  } else {
    for (int i = 0; i < Size(); ++i) consider(i);
  }
  return out;
}

std::vector<int> FindIndex::Matching(const search::Query& query, const std::vector<int>* within) const {
  std::vector<int> out;
  for (const Match& m : Ranked(query, within)) out.push_back(m.entry);
  return out;
}

void FindSearch::Set(std::string_view cp437Query) {
  search::Query next(cp437Query);
  std::vector<FindIndex::Match> found;
  if (!next.Empty()) {
    const bool narrows = !query_.Empty() && next.Narrows(query_);
    found = index_.Ranked(next, narrows ? &matches_ : nullptr);
  }
  query_ = std::move(next);
  matches_.clear();
  matches_.reserve(found.size());
  // Names, then lines where every word begins a word, then the rest; the
  // names come first in the index, so they lead the first group.
  ranked_.clear();
  ranked_.reserve(found.size());
  std::vector<int> inside;
  for (const FindIndex::Match& m : found) {
    matches_.push_back(m.entry);
    if (m.rank == 0 || index_.Entry(m.entry).IsName()) {
      ranked_.push_back(m.entry);
    } else {
      inside.push_back(m.entry);
    }
  }
  ranked_.insert(ranked_.end(), inside.begin(), inside.end());
}

}  // namespace misadose
