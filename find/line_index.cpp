#include "find/line_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "text/search.h"

namespace misadose {

namespace {

// Stands between the words of the vocabulary: a byte no query holds (the
// typed characters are printable), so that a word found in the vocabulary
// never runs into the next.
constexpr char kSep = '\x01';

constexpr std::array<bool, 256> kWordByte = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = search::IsWordByte(static_cast<char>(c));
  return t;
}();

bool AllWordBytes(std::string_view s) { return std::all_of(s.begin(), s.end(), search::IsWordByte); }

// Calls f(start, length) for each run of letters and digits of a folded
// text.
template <typename F>
void ForEachWord(std::string_view folded, F f) {
  std::size_t i = 0;
  while (i < folded.size()) {
    while (i < folded.size() && !search::IsWordByte(folded[i])) ++i;
    const std::size_t start = i;
    while (i < folded.size() && search::IsWordByte(folded[i])) ++i;
    if (i > start) f(start, i - start);
  }
}

std::string_view Trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

// --- Building ---

int LineIndex::AddContext(std::span<const std::string_view> texts) {
  std::string folded;
  for (std::string_view t : texts) {
    folded += search::Fold(t);
    folded += ' ';
  }
  contextText_.push_back(std::move(folded));
  return static_cast<int>(contextText_.size()) - 1;
}

// The words of the vocabulary by their text while it is built: open
// addressing over a power of two of slots. A word is read eight bytes at a
// time from text with at least eight bytes after it (a line is folded into
// a padded buffer, a context padded while it is read); its first eight
// bytes, its length and its hash are kept in the slot, so that a word of up
// to eight letters is told apart without a look at its text. Each word's
// text is kept in the table's own store, as the lines' text moves while it
// grows.
class LineIndex::WordTable {
 public:
  WordTable() : slots_(1u << 10) {}
  static std::uint64_t Load(const char* p, std::size_t n) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, 8);
    return n >= 8 ? v : v & ((std::uint64_t{1} << (8 * n)) - 1);
  }
  // The number of the word of `n` bytes at `p`, a new one if it is new.
  std::uint32_t Id(const char* p, std::size_t n) {
    const std::uint64_t head = Load(p, n);
    std::uint64_t x = (head ^ n) * kMix;
    for (std::size_t k = 8; k < n; k += 8) x = (x ^ Load(p + k, n - k)) * kMix;
    const auto hash = static_cast<std::uint32_t>(x >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& s = slots_[at];
      if (s.idPlusOne == 0) {
        s = Slot{head, hash, static_cast<std::uint32_t>(words_.size()) + 1, static_cast<std::uint32_t>(n)};
        words_.push_back(static_cast<std::uint32_t>(store_.size()));
        store_.append(p, n);
        if (words_.size() * 2 > slots_.size()) Grow();
        return static_cast<std::uint32_t>(words_.size()) - 1;
      }
      if (s.hash == hash && s.head == head && s.length == n &&
          (n <= 8 || std::memcmp(store_.data() + words_[s.idPlusOne - 1] + 8, p + 8, n - 8) == 0)) {
        return s.idPlusOne - 1;
      }
    }
  }
  // Every word, numbered in order.
  std::vector<std::string_view> Words() const {
    std::vector<std::string_view> out;
    out.reserve(words_.size());
    for (std::size_t k = 0; k < words_.size(); ++k) {
      const std::size_t end = k + 1 < words_.size() ? words_[k + 1] : store_.size();
      out.push_back(std::string_view(store_).substr(words_[k], end - words_[k]));
    }
    return out;
  }

 private:
  static constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
  struct Slot {
    std::uint64_t head = 0;
    std::uint32_t hash = 0;
    std::uint32_t idPlusOne = 0;  // 0: free
    std::uint32_t length = 0;
  };
  void Grow() {
    std::vector<Slot> bigger(slots_.size() * 2);
    const std::size_t mask = bigger.size() - 1;
    for (const Slot& s : slots_) {
      if (s.idPlusOne == 0) continue;
      std::size_t at = s.hash & mask;
      while (bigger[at].idPlusOne != 0) at = (at + 1) & mask;
      bigger[at] = s;
    }
    slots_ = std::move(bigger);
  }
  std::vector<Slot> slots_;
  std::string store_;                 // the words' text, one after another
  std::vector<std::uint32_t> words_;  // where each begins in store_
};


void LineIndex::GrowingBytes::Free::operator()(char* p) const { std::free(p); }

void LineIndex::GrowingBytes::Append(const char* p, std::size_t n) {
  if (size_ + n > capacity_) {
    const std::size_t wanted = std::max<std::size_t>({size_ + n, capacity_ * 2, 4096});
    char* grown = static_cast<char*>(std::realloc(data_.get(), wanted));
    if (grown == nullptr) throw std::bad_alloc();
    static_cast<void>(data_.release());
    data_.reset(grown);
    capacity_ = wanted;
  }
  std::memcpy(data_.get() + size_, p, n);
  size_ += n;
}

void LineIndex::GrowingBytes::Reserve(std::size_t n) {
  if (n <= capacity_) return;
  char* grown = static_cast<char*>(std::realloc(data_.get(), n));
  if (grown == nullptr) throw std::bad_alloc();
  static_cast<void>(data_.release());
  data_.reset(grown);
  capacity_ = n;
}

void LineIndex::Reserve(std::size_t bytes) {
  text_.Reserve(bytes);
  folded_.Reserve(bytes);
}

void LineIndex::GrowingBytes::ShrinkToFit() {
  if (size_ == capacity_ || size_ == 0) return;
  char* shrunk = static_cast<char*>(std::realloc(data_.get(), size_));
  if (shrunk == nullptr) return;  // the larger block stays, as good
  static_cast<void>(data_.release());
  data_.reset(shrunk);
  capacity_ = size_;
}

bool LineIndex::AddLine(std::string_view text, int context, bool name, int tag) {
  text = Trimmed(text);
  // Every line is a screen line or shorter; the lengths are kept in a byte.
  text = text.substr(0, std::min<std::size_t>(text.size(), 255));
  if (text.empty()) return false;
  Line line;
  line.at = static_cast<std::uint32_t>(text_.Size());
  line.length = static_cast<std::uint8_t>(text.size());
  line.name = name;
  line.tag = static_cast<std::uint8_t>(tag > 0 && tag < kTags ? tag : 0);
  line.context = context >= 0 && context < static_cast<int>(contextText_.size()) ? context : -1;
  text_.Append(text.data(), text.size());
  static const std::array<char, 256> kFolded = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = search::Fold(static_cast<char>(c));
    return t;
  }();
  // Folded into a buffer with room for the table's eight-byte reads, and
  // its words numbered on the way: one pass over the line, in the cache.
  if (!table_) table_ = std::make_shared<WordTable>();
  std::array<char, 256 + 8> f;
  const std::size_t n = text.size();
  std::memset(f.data() + n, kSep, 8);
  // The words' bounds from bit masks of the bytes that are letters or
  // digits, with no branch per byte: a word begins at a set bit after a
  // clear one and ends at a set bit before a clear one. Each mask is
  // gathered in a register as the line is folded.
  std::array<std::uint64_t, 5> mask{};
  for (std::size_t k = 0; k * 64 < n; ++k) {
    std::uint64_t m = 0;
    const std::size_t last = std::min(n, k * 64 + 64);
    for (std::size_t i = k * 64; i < last; ++i) {
      const char c = kFolded[static_cast<unsigned char>(text[i])];
      f[i] = c;
      m |= std::uint64_t{kWordByte[static_cast<unsigned char>(c)]} << (i & 63);
    }
    mask[k] = m;
  }
  std::array<std::uint8_t, 256> starts, ends;
  std::size_t words = 0, closed = 0;
  std::uint64_t carry = 0;
  for (std::size_t k = 0; k * 64 < n; ++k) {
    const std::uint64_t w = mask[k];
    std::uint64_t begin = w & ~(w << 1 | carry);
    std::uint64_t end = w & ~(w >> 1 | mask[k + 1] << 63);
    carry = w >> 63;
    for (; begin != 0; begin &= begin - 1) starts[words++] = static_cast<std::uint8_t>(k * 64 + static_cast<std::size_t>(std::countr_zero(begin)));
    for (; end != 0; end &= end - 1) ends[closed++] = static_cast<std::uint8_t>(k * 64 + static_cast<std::size_t>(std::countr_zero(end)));
  }
  line.wordsAt = static_cast<std::uint32_t>(lineWords_.size());
  words = std::min<std::size_t>(words, 255);
  lineWords_.resize(line.wordsAt + words);
  std::uint32_t* ids = lineWords_.data() + line.wordsAt;
  for (std::size_t k = 0; k < words; ++k) ids[k] = table_->Id(f.data() + starts[k], std::size_t{ends[k]} - starts[k] + 1);
  line.words = static_cast<std::uint8_t>(words);
  folded_.Append(f.data(), n);
  line.leads = kWordByte[static_cast<unsigned char>(f[0])];
  lines_.push_back(line);
  return true;
}

void LineIndex::Seal() {
  // Eight bytes after every word of a context, for WordTable.
  for (std::string& c : contextText_) c.append(8, ' ');
  if (!table_) table_ = std::make_shared<WordTable>();
  WordTable& table = *table_;
  // Each context's words, once each.
  contextWords_.clear();
  contextWordsAt_.assign(1, 0);
  for (const std::string& c : contextText_) {
    const std::size_t first = contextWords_.size();
    ForEachWord(c, [&](std::size_t at, std::size_t n) {
      const std::uint32_t w = table.Id(c.data() + at, n);
      if (std::find(contextWords_.begin() + static_cast<long>(first), contextWords_.end(), w) == contextWords_.end()) {
        contextWords_.push_back(w);
      }
    });
    contextWordsAt_.push_back(static_cast<std::uint32_t>(contextWords_.size()));
  }
  const std::vector<std::string_view> words = table.Words();
  // The vocabulary, each word between two separators.
  vocab_.clear();
  vocabAt_.clear();
  vocabLength_.clear();
  vocab_.push_back(kSep);
  for (std::string_view w : words) {
    vocabAt_.push_back(static_cast<std::uint32_t>(vocab_.size()));
    vocabLength_.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(w.size(), 255)));
    vocab_.append(w);
    vocab_.push_back(kSep);
  }
  vocabNamed_.assign(words.size(), false);
  for (std::uint32_t w : contextWords_) vocabNamed_[w] = true;
  // The postings: the lines of each word, each line once.
  const std::size_t n = words.size();
  std::vector<std::uint32_t> count(n + 1, 0), last(n, UINT32_MAX);
  for (std::uint32_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    for (std::uint32_t k = 0; k < line.words; ++k) {
      const std::uint32_t w = lineWords_[line.wordsAt + k];
      if (line.name) vocabNamed_[w] = true;
      if (last[w] != i) {
        last[w] = i;
        ++count[w + 1];
      }
    }
  }
  postingsAt_.assign(n + 1, 0);
  for (std::size_t w = 0; w < n; ++w) postingsAt_[w + 1] = postingsAt_[w] + count[w + 1];
  postings_.assign(postingsAt_[n], 0);
  std::vector<std::uint32_t> fill(postingsAt_.begin(), postingsAt_.end() - 1);
  std::fill(last.begin(), last.end(), UINT32_MAX);
  for (std::uint32_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    for (std::uint32_t k = 0; k < line.words; ++k) {
      const std::uint32_t w = lineWords_[line.wordsAt + k];
      if (last[w] != i) {
        last[w] = i;
        postings_[fill[w]++] = i;
      }
    }
  }
  // The lines under each context, in order.
  const std::size_t contexts = contextText_.size();
  contextLinesAt_.assign(contexts + 1, 0);
  for (const Line& line : lines_) {
    if (line.context >= 0) ++contextLinesAt_[static_cast<std::size_t>(line.context) + 1];
  }
  for (std::size_t c = 0; c < contexts; ++c) contextLinesAt_[c + 1] += contextLinesAt_[c];
  contextLines_.assign(contextLinesAt_[contexts], 0);
  std::vector<std::uint32_t> at(contextLinesAt_.begin(), contextLinesAt_.end() - 1);
  for (std::uint32_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].context >= 0) contextLines_[at[static_cast<std::size_t>(lines_[i].context)]++] = static_cast<std::int32_t>(i);
  }
  for (auto& t : tagged_) t.clear();
  for (std::uint32_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].tag != 0) tagged_[lines_[i].tag].push_back(i);
  }
  for (std::string& c : contextText_) c.resize(c.size() - 8);
  table_.reset();
  text_.ShrinkToFit();
  folded_.ShrinkToFit();
  lines_.shrink_to_fit();
  lineWords_.shrink_to_fit();
  contextWords_.shrink_to_fit();
  vocab_.shrink_to_fit();
}

std::string_view LineIndex::Text(int i) const {
  const Line& l = lines_.at(static_cast<std::size_t>(i));
  return static_cast<std::string_view>(text_).substr(l.at, l.length);
}

std::string_view LineIndex::Folded(int i) const {
  const Line& l = lines_.at(static_cast<std::size_t>(i));
  return static_cast<std::string_view>(folded_).substr(l.at, l.length);
}

std::size_t LineIndex::Bytes() const {
  std::size_t contexts = 0;
  for (const std::string& c : contextText_) contexts += c.capacity();
  return text_.Capacity() + folded_.Capacity() + lines_.capacity() * sizeof(Line) + contexts +
         (contextWords_.capacity() + contextWordsAt_.capacity() + contextLinesAt_.capacity() + vocabAt_.capacity() +
          postings_.capacity() + postingsAt_.capacity() + lineWords_.capacity()) *
             sizeof(std::uint32_t) +
         contextLines_.capacity() * sizeof(std::int32_t) + vocab_.capacity() + vocabLength_.capacity() +
         vocabNamed_.capacity() / 8 + [&] {
           std::size_t n = 0;
           for (const auto& t : tagged_) n += t.capacity() * sizeof(std::uint32_t);
           return n;
         }();
}

// --- Searching ---

struct LineIndex::WordHits {
  std::string needle;
  bool literal = true;  // the needle itself is looked for
  int tag = 0;          // the tag of the lines it stands in as a whole word
  // A word with other bytes than letters and digits ("62-63", "(demo)")
  // is looked for in the lines' text; its longest run of letters and
  // digits, looked up in the vocabulary, names the lines that may hold it.
  bool text = false;
  bool everyLine = false;  // a text word with no letter or digit: every line may hold it
  bool startsOnly = false;
  std::vector<std::uint8_t> quality;  // per vocabulary word: 0 to 2, or kNone
  std::vector<std::uint32_t> ids;     // the words of the vocabulary it matches
  std::vector<bool> contexts;         // per context: whether it holds the word
  std::size_t estimate = 0;           // how many lines its postings and contexts name
  static constexpr std::uint8_t kNone = 0xFF;
};

LineIndex::WordHits LineIndex::Look(const search::QueryWord& term) const {
  const std::string_view word = term.text;
  WordHits h;
  h.needle = std::string(word);
  h.literal = term.literal;
  h.tag = term.topic > 0 && term.topic < kTags ? term.topic : 0;
  h.startsOnly = word.size() <= search::kShortWord;
  h.text = term.literal && !AllWordBytes(word);
  h.quality.assign(vocabAt_.size(), WordHits::kNone);
  h.contexts.assign(contextText_.size(), false);
  std::string_view key = word;
  bool startsOnly = h.startsOnly;
  if (h.text) {
    // The longest run of letters and digits, anywhere in a word.
    std::string_view longest;
    ForEachWord(word, [&](std::size_t at, std::size_t n) {
      if (n > longest.size()) longest = word.substr(at, n);
    });
    if (longest.empty()) {
      h.everyLine = true;
      h.estimate = lines_.size();
      return h;
    }
    key = longest;
    startsOnly = false;
  }
  const std::string_view vocab = vocab_;
  // `exact`: only where the vocabulary word is `w` itself.
  const auto mark = [&](std::string_view w, bool starts, bool whole, bool exact = false) {
    std::string needle;
    if (starts) needle.push_back(kSep);
    needle.append(w);
    for (std::size_t at = vocab.find(needle); at != std::string_view::npos;) {
      const std::size_t begin = starts ? at + 1 : at;
      // The vocabulary word holding the match.
      const auto it = std::upper_bound(vocabAt_.begin(), vocabAt_.end(), static_cast<std::uint32_t>(begin));
      const std::size_t id = static_cast<std::size_t>(it - vocabAt_.begin()) - 1;
      const std::size_t start = vocabAt_[id];
      const std::size_t length = vocabLength_[id];
      std::uint8_t q = begin != start ? 2 : (whole || length == w.size()) ? 0 : 1;
      if (exact && length != w.size()) {
        at = vocab.find(needle, start + length);
        continue;
      }
      if (h.quality[id] == WordHits::kNone) h.ids.push_back(static_cast<std::uint32_t>(id));
      h.quality[id] = std::min(h.quality[id], q);
      // On to the next word: a word's first match is its best.
      at = vocab.find(needle, start + length);
    }
  };
  if (term.literal) mark(key, startsOnly, false);
  // What it stands for: at word starts, as whole words; a short one only
  // as itself.
  for (const std::string& other : term.also) mark(other, true, true, other.size() <= 3);
  for (std::uint32_t id : h.ids) h.estimate += postingsAt_[id + 1] - postingsAt_[id];
  if (h.tag != 0) h.estimate += tagged_[static_cast<std::size_t>(h.tag)].size();
  if (!h.text) {
    for (std::size_t c = 0; c + 1 < contextWordsAt_.size(); ++c) {
      for (std::uint32_t k = contextWordsAt_[c]; k < contextWordsAt_[c + 1] && !h.contexts[c]; ++k) {
        h.contexts[c] = h.quality[contextWords_[k]] != WordHits::kNone;
      }
      if (h.contexts[c]) h.estimate += contextLinesAt_[c + 1] - contextLinesAt_[c];
    }
  }
  return h;
}

int LineIndex::Place(const WordHits& w, int i, bool& leads) const {
  const Line& line = lines_[static_cast<std::size_t>(i)];
  if (w.tag != 0 && line.tag == w.tag) return 0;
  if (w.text) {
    // Looked for in the line's text, by the rules every query word
    // follows there.
    const std::string_view f = static_cast<std::string_view>(folded_).substr(line.at, line.length);
    const int q = search::WordQuality(f, w.needle);
    if (q >= 0 && f.starts_with(w.needle)) leads = true;
    return q;
  }
  int best = WordHits::kNone;
  for (std::uint32_t k = 0; k < line.words; ++k) {
    const std::uint8_t q = w.quality[lineWords_[line.wordsAt + k]];
    if (q == WordHits::kNone) continue;
    if (k == 0 && line.leads) leads = true;
    best = std::min<int>(best, q);
  }
  if (best != WordHits::kNone) return best;
  if (line.context >= 0 && w.contexts[static_cast<std::size_t>(line.context)]) return 3;
  return -1;
}

std::vector<LineIndex::Match> LineIndex::Find(const LineQuery& query, const std::vector<int>* within) const {
  std::vector<Match> out;
  if (query.Empty()) return out;
  std::vector<WordHits> hits;
  hits.reserve(query.Words().size());
  for (const search::QueryWord& w : query.Terms()) hits.push_back(Look(w));
  // The words that name the fewest lines are looked at first: a line the
  // first does not name is no match, and one the next misses needs no look
  // at the rest.
  std::sort(hits.begin(), hits.end(), [](const WordHits& a, const WordHits& b) { return a.estimate < b.estimate; });

  // Where the first word's postings already told its place in a line (0
  // to 2, 3 when only the context holds it), `known` is that place.
  const auto consider = [&](int i, int known = -1) {
    int contextOnly = 0, quality = 0;
    bool leads = false;
    const Line& at = lines_[static_cast<std::size_t>(i)];
    const bool tagged = at.tag != 0 && std::any_of(hits.begin(), hits.end(), [&](const WordHits& w) { return w.tag == at.tag; });
    for (std::size_t k = 0; k < hits.size(); ++k) {
      const WordHits& w = hits[k];
      int p;
      if (k == 0 && known >= 0 && !(w.tag != 0 && at.tag == w.tag)) {
        p = known;
        const Line& line = lines_[static_cast<std::size_t>(i)];
        if (p < 3 && line.leads && line.words > 0 && w.quality[lineWords_[line.wordsAt]] != WordHits::kNone) leads = true;
      } else {
        p = Place(w, i, leads);
      }
      if (p < 0) return;
      if (p == 3) {
        ++contextOnly;
      } else {
        quality += p;
      }
    }
    if (contextOnly == static_cast<int>(hits.size())) return;  // the context alone is no match
    out.push_back(Match{i, LineRank::Of(contextOnly, at.name, std::min(quality, 127), leads, tagged)});
  };
  if (within != nullptr) {
    for (int i : *within) {
      if (i >= 0 && i < Size()) consider(i);
    }
    return out;
  }
  if (std::any_of(hits.begin(), hits.end(), [](const WordHits& w) { return w.everyLine; })) {
    for (int i = 0; i < Size(); ++i) consider(i);
    return out;
  }
  // The lines the first word names (its postings, and the lines under the
  // contexts that hold it), in order: every match is among them.
  const WordHits& first = hits.front();
  std::vector<std::uint64_t> bits((lines_.size() + 63) / 64, 0);
  std::vector<std::uint8_t> place(first.text ? 0 : lines_.size(), 3);
  const auto set = [&](std::uint32_t i) { bits[i / 64] |= std::uint64_t{1} << (i % 64); };
  for (std::uint32_t id : first.ids) {
    const std::uint8_t q = first.quality[id];
    for (std::uint32_t k = postingsAt_[id]; k < postingsAt_[id + 1]; ++k) {
      const std::uint32_t i = postings_[k];
      set(i);
      if (!first.text) place[i] = std::min(place[i], q);
    }
  }
  if (first.tag != 0) {
    for (std::uint32_t i : tagged_[static_cast<std::size_t>(first.tag)]) set(i);
  }
  for (std::size_t c = 0; c < first.contexts.size(); ++c) {
    if (!first.contexts[c]) continue;
    for (std::uint32_t k = contextLinesAt_[c]; k < contextLinesAt_[c + 1]; ++k) {
      set(static_cast<std::uint32_t>(contextLines_[k]));
    }
  }
  out.reserve(std::min(first.estimate, lines_.size()));
  for (std::size_t b = 0; b < bits.size(); ++b) {
    for (std::uint64_t word = bits[b]; word != 0; word &= word - 1) {
      const std::size_t i = b * 64 + static_cast<std::size_t>(__builtin_ctzll(word));
      consider(static_cast<int>(i), first.text ? -1 : place[i]);
    }
  }
  return out;
}

bool LineIndex::Holds(std::string_view foldedWord) const { return Holds(search::MeaningOf(foldedWord)); }

bool LineIndex::Holds(const search::QueryWord& word) const {
  if (word.text.empty()) return true;
  const WordHits h = Look(word);
  if (h.tag != 0 && !tagged_[static_cast<std::size_t>(h.tag)].empty()) return true;
  if (!h.text) return !h.ids.empty() || std::find(h.contexts.begin(), h.contexts.end(), true) != h.contexts.end();
  bool leads = false;
  if (h.everyLine) {
    for (int i = 0; i < Size(); ++i) {
      if (Place(h, i, leads) >= 0) return true;
    }
    return false;
  }
  for (std::uint32_t id : h.ids) {
    for (std::uint32_t k = postingsAt_[id]; k < postingsAt_[id + 1]; ++k) {
      if (Place(h, static_cast<int>(postings_[k]), leads) >= 0) return true;
    }
  }
  return false;
}

std::optional<std::string> LineIndex::Nearest(std::string_view word, std::span<const std::string> guarded) const {
  if (!NearWordRule::MayCorrect(word) || !AllWordBytes(word) ||
      std::none_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    return std::nullopt;
  }
  const int limit = NearWordRule::Limit(word.size());
  const auto isGuarded = [&](std::string_view w) { return std::binary_search(guarded.begin(), guarded.end(), w); };
  const bool typedGuarded = isGuarded(word);
  // An edit changes at most two letters of the set a word holds; words
  // whose sets differ more need no reckoning.
  const auto letters = [](std::string_view w) {
    std::uint64_t set = 0;
    for (char c : w) set |= std::uint64_t{1} << (c >= 'a' && c <= 'z' ? c - 'a' : 26 + (c - '0') % 10);
    return set;
  };
  const std::uint64_t mine = letters(word);
  struct Best {
    int distance = 99;
    bool named = false;
    std::uint32_t lines = 0;
    std::size_t id = 0;
  } best;
  for (std::size_t id = 0; id < vocabAt_.size(); ++id) {
    const int length = vocabLength_[id];
    if (std::abs(length - static_cast<int>(word.size())) > limit) continue;
    const std::string_view v = std::string_view(vocab_).substr(vocabAt_[id], static_cast<std::size_t>(length));
    if (std::popcount(mine ^ letters(v)) > 2 * limit) continue;
    if (!NearWordRule::MayBecome(word, v, typedGuarded, typedGuarded && isGuarded(v))) continue;
    const int d = EditDistance(word, v, limit);
    if (d > limit) continue;
    const bool named = vocabNamed_[id];
    const std::uint32_t lines = postingsAt_[id + 1] - postingsAt_[id];
    const bool better = d < best.distance ||
                        (d == best.distance && (named > best.named || (named == best.named && lines > best.lines)));
    if (better) best = Best{d, named, lines, id};
  }
  if (best.distance > limit) return std::nullopt;
  return std::string(std::string_view(vocab_).substr(vocabAt_[best.id], vocabLength_[best.id]));
}

int EditDistance(std::string_view a, std::string_view b, int limit) {
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  if (std::abs(n - m) > limit) return limit + 1;
  // Three rows of the table: the one before the last, the last, this one.
  std::vector<int> before(static_cast<std::size_t>(m) + 1), last(static_cast<std::size_t>(m) + 1),
      row(static_cast<std::size_t>(m) + 1);
  for (int j = 0; j <= m; ++j) last[static_cast<std::size_t>(j)] = j;
  for (int i = 1; i <= n; ++i) {
    row[0] = i;
    int least = row[0];
    for (int j = 1; j <= m; ++j) {
      const std::size_t J = static_cast<std::size_t>(j);
      const int cost = a[static_cast<std::size_t>(i - 1)] == b[J - 1] ? 0 : 1;
      int d = std::min({last[J] + 1, row[J - 1] + 1, last[J - 1] + cost});
      if (i > 1 && j > 1 && a[static_cast<std::size_t>(i - 1)] == b[J - 2] && a[static_cast<std::size_t>(i - 2)] == b[J - 1]) {
        d = std::min(d, before[J - 2] + 1);
      }
      row[J] = d;
      least = std::min(least, d);
    }
    if (least > limit) return limit + 1;
    std::swap(before, last);
    std::swap(last, row);
  }
  return std::min(last[static_cast<std::size_t>(m)], limit + 1);
}

}  // namespace misadose
