#include "text/search.h"

#include <algorithm>
#include <array>

namespace misadose::search {

namespace {

// The plain letter of each byte 0x80 to 0xFF that is an accented Latin
// letter in code page 437; 0 for the rest.
constexpr std::array<char, 128> kPlain = [] {
  std::array<char, 128> t{};
  const auto set = [&](unsigned byte, char plain) { t[byte - 0x80] = plain; };
  set(0x80, 'c');  // Ç
  set(0x81, 'u');  // ü
  set(0x82, 'e');  // é
  set(0x83, 'a');  // â
  set(0x84, 'a');  // ä
  set(0x85, 'a');  // à
  set(0x86, 'a');  // å
  set(0x87, 'c');  // ç
  set(0x88, 'e');  // ê
  set(0x89, 'e');  // ë
  set(0x8A, 'e');  // è
  set(0x8B, 'i');  // ï
  set(0x8C, 'i');  // î
  set(0x8D, 'i');  // ì
  set(0x8E, 'a');  // Ä
  set(0x8F, 'a');  // Å
  set(0x90, 'e');  // É
  set(0x91, 'a');  // æ
  set(0x92, 'a');  // Æ
  set(0x93, 'o');  // ô
  set(0x94, 'o');  // ö
  set(0x95, 'o');  // ò
  set(0x96, 'u');  // û
  set(0x97, 'u');  // ù
  set(0x98, 'y');  // ÿ
  set(0x99, 'o');  // Ö
  set(0x9A, 'u');  // Ü
  set(0xA0, 'a');  // á
  set(0xA1, 'i');  // í
  set(0xA2, 'o');  // ó
  set(0xA3, 'u');  // ú
  set(0xA4, 'n');  // ñ
  set(0xA5, 'n');  // Ñ
  set(0xE1, 's');  // ß
  return t;
}();

}  // namespace

char Fold(char cp437) {
  const auto b = static_cast<unsigned char>(cp437);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b - 'A' + 'a');
  if (b >= 0x80 && kPlain[b - 0x80] != 0) return kPlain[b - 0x80];
  return cp437;
}

std::string Fold(std::string_view cp437) {
  std::string out(cp437.size(), '\0');
  for (std::size_t i = 0; i < cp437.size(); ++i) out[i] = Fold(cp437[i]);
  return out;
}

std::size_t Find(std::string_view foldedText, std::string_view foldedQuery) { return foldedText.find(foldedQuery); }

bool Contains(std::string_view text, std::string_view query) {
  return Find(Fold(text), Fold(query)) != std::string_view::npos;
}

namespace {

// Where `word` first stands in `text` from `from` on. The texts are lines
// of a screen, so a plain scan beats the calls of a library search.
std::size_t FindIn(std::string_view text, std::string_view word, std::size_t from) {
  const std::size_t n = word.size();
  if (n == 0) return from <= text.size() ? from : std::string_view::npos;
  if (n > text.size()) return std::string_view::npos;
  const char* t = text.data();
  const char* w = word.data();
  const char first = w[0];
  for (std::size_t i = from, last = text.size() - n; i <= last; ++i) {
    if (t[i] != first) continue;
    std::size_t k = 1;
    while (k < n && t[i + k] == w[k]) ++k;
    if (k == n) return i;
  }
  return std::string_view::npos;
}

}  // namespace

bool StartsWord(std::string_view foldedText, std::size_t at) {
  if (at >= foldedText.size()) return false;
  return at == 0 || !IsWordByte(foldedText[at]) || !IsWordByte(foldedText[at - 1]);
}

namespace {

// The routes, each with the words a clinician writes for it and the words
// by which the texts name it. A word typed for a route finds it by all of
// the latter; "it" and "spinal" are looked for only as typed, as "it" is
// an everyday word and "spinal" names more than the route.
struct RouteWords {
  Route route;
  std::string_view name, title;
  std::array<std::string_view, 10> typed;
  std::array<std::string_view, 4> looked;
};
constexpr std::array<RouteWords, 5> kRoutes = {{
    {kIntravenous, "intravenous", "iv", {"iv", "intravenous", "intravenously"}, {"intravenous", "iv"}},
    {kIntrathecal, "intrathecal", "intrathecal", {"it", "intrathecal", "intrathecally", "spinal"}, {"intrathecal"}},
    {kOral,
     "oral",
     "oral",
     {"po", "oral", "orally", "by mouth", "swallowed", "swallowing", "ingested", "ingestion", "ingest"},
     {"oral", "po", "ingest", "swallow"}},
    {kIntramuscular, "intramuscular", "im", {"im", "intramuscular", "intramuscularly"}, {"intramuscular", "im"}},
    {kSubcutaneous, "subcutaneous", "sc", {"sc", "subcutaneous", "subcutaneously"}, {"subcutaneous", "sc"}},
}};

// The words that name a topic, by its number in the topic menu.
struct TopicWords {
  int topic;
  std::array<std::string_view, 8> words;
};
constexpr std::array<TopicWords, 6> kTopicWords = {{
    {1, {"cases", "case", "characteristics"}},
    {2, {"toxicity", "toxicities", "toxic", "effects", "complications", "complication"}},
    {3, {"interventions", "intervention", "therapy", "therapies"}},
    {4, {"management", "managing", "manage", "treatment", "treating", "what to do"}},
    {5, {"references", "reference", "refs"}},
    {6, {"non english", "nonenglish", "foreign"}},
}};

bool AllWordBytes(std::string_view s) { return std::all_of(s.begin(), s.end(), IsWordByte); }

// The best place of `word` in `text` (0 to 2, -1 when none); at word
// starts only when `startsOnly`; `whole` counts a match at a word's start
// as a whole word.
int PlaceOf(std::string_view text, std::string_view word, bool startsOnly, bool whole) {
  int best = -1;
  for (std::size_t at = FindIn(text, word, 0); at != std::string_view::npos; at = FindIn(text, word, at + 1)) {
    const bool start = StartsWord(text, at);
    if (startsOnly && !start) continue;
    const std::size_t end = at + word.size();
    const bool ends = whole || end == text.size() || !IsWordByte(text[end]) || !IsWordByte(word.back());
    const int q = start ? (ends ? 0 : 1) : 2;
    if (best < 0 || q < best) best = q;
    if (best == 0) break;
  }
  return best;
}

// Calls f(token) with each phrase of a table: its words as they split.
template <typename F>
void ForEachPhrase(F f) {
  for (const RouteWords& r : kRoutes) {
    for (std::string_view w : r.typed) {
      if (w.find(' ') != std::string_view::npos) f(w);
    }
  }
  for (const TopicWords& t : kTopicWords) {
    for (std::string_view w : t.words) {
      if (w.find(' ') != std::string_view::npos) f(w);
    }
  }
}

}  // namespace

std::string Squeezed(std::string_view folded) {
  std::string out;
  for (char c : folded) {
    if (IsWordByte(c)) out.push_back(c);
  }
  return out;
}

std::string_view RouteTitleWord(int route) {
  for (const RouteWords& r : kRoutes) {
    if (r.route == route) return r.title;
  }
  return {};
}

std::string_view RouteName(int route) {
  for (const RouteWords& r : kRoutes) {
    if (r.route == route) return r.name;
  }
  return {};
}

std::string_view RouteOf(std::string_view foldedWord) {
  for (const RouteWords& r : kRoutes) {
    for (std::string_view w : r.typed) {
      if (!w.empty() && w == foldedWord) return r.name;
    }
  }
  return {};
}

QueryWord MeaningOf(std::string_view folded, std::span<const Abbreviation> abbreviations) {
  QueryWord q;
  q.text = std::string(folded);
  q.literal = folded.find(' ') == std::string_view::npos;
  const auto add = [&](std::string_view w) {
    if (w != folded && std::find(q.also.begin(), q.also.end(), w) == q.also.end()) q.also.emplace_back(w);
  };
  for (const RouteWords& r : kRoutes) {
    if (std::find(r.typed.begin(), r.typed.end(), folded) == r.typed.end()) continue;
    q.route = r.route;
    for (std::string_view w : r.looked) {
      if (!w.empty()) add(w);
    }
  }
  for (const TopicWords& t : kTopicWords) {
    if (std::find(t.words.begin(), t.words.end(), folded) != t.words.end()) q.topic = t.topic;
  }
  const std::string squeezed = Squeezed(folded);
  for (const Abbreviation& a : abbreviations) {
    if (squeezed.empty() || Squeezed(Fold(a.written)) != squeezed) continue;
    q.abbreviation = &a;
    for (std::string_view m : a.means) add(m);
    // Written in parts, it is no word of the texts, which split there.
    if (!AllWordBytes(folded)) q.literal = false;
    break;
  }
  return q;
}

int WordQuality(std::string_view foldedText, const QueryWord& word) {
  if (word.text.empty()) return 0;
  int best = -1;
  if (word.literal) best = PlaceOf(foldedText, word.text, word.text.size() <= kShortWord, false);
  for (const std::string& other : word.also) {
    if (best == 0) break;
    // A word it stands for counts as the whole word; a short one must be
    // one ("po" is not "poisoning").
    int q = PlaceOf(foldedText, other, true, other.size() > 3);
    if (other.size() <= 3 && q != 0) q = -1;
    if (q >= 0 && (best < 0 || q < best)) best = q;
  }
  return best;
}

int WordQuality(std::string_view foldedText, std::string_view foldedWord) {
  if (foldedWord.empty()) return 0;
  return WordQuality(foldedText, MeaningOf(foldedWord));
}

LineQuery::LineQuery(std::vector<QueryWord> words) {
  for (QueryWord& w : words) {
    if (std::find(texts_.begin(), texts_.end(), w.text) != texts_.end()) continue;
    texts_.push_back(w.text);
    words_.push_back(std::move(w));
  }
}

LineQuery::LineQuery(std::string_view cp437, std::span<const Abbreviation> abbreviations) {
  const std::string folded = Fold(cp437);
  // The runs of letters and digits, as the texts split.
  struct Token {
    std::size_t at, end;
  };
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < folded.size();) {
    while (i < folded.size() && !IsWordByte(folded[i])) ++i;
    const std::size_t at = i;
    while (i < folded.size() && IsWordByte(folded[i])) ++i;
    if (i > at) tokens.push_back({at, i});
  }
  const auto text = [&](const Token& t) { return std::string_view(folded).substr(t.at, t.end - t.at); };
  std::vector<std::string> phrases;
  ForEachPhrase([&](std::string_view p) { phrases.emplace_back(p); });
  std::vector<std::string> words;
  for (std::size_t k = 0; k < tokens.size();) {
    // Letters each followed by a full stop: "i.v.", "p.o.".
    std::size_t last = k;
    while (last + 1 < tokens.size() && tokens[last].end - tokens[last].at == 1 && folded[tokens[last].end] == '.' &&
           tokens[last + 1].at == tokens[last].end + 1 && tokens[last + 1].end - tokens[last + 1].at == 1) {
      ++last;
    }
    if (last > k) {
      std::string joined;
      for (std::size_t j = k; j <= last; ++j) joined += text(tokens[j]);
      words.push_back(std::move(joined));
      k = last + 1;
      continue;
    }
    // An abbreviation written in two parts, with one sign or blank between.
    if (k + 1 < tokens.size() && tokens[k + 1].at == tokens[k].end + 1) {
      const std::string both = std::string(text(tokens[k])) + std::string(text(tokens[k + 1]));
      const bool known = std::any_of(abbreviations.begin(), abbreviations.end(), [&](const Abbreviation& a) {
        return !AllWordBytes(a.written) && Squeezed(Fold(a.written)) == both;
      });
      if (known) {
        words.push_back(folded.substr(tokens[k].at, tokens[k + 1].end - tokens[k].at));
        k += 2;
        continue;
      }
    }
    // A phrase of the tables: "by mouth", "what to do".
    bool phrase = false;
    for (const std::string& p : phrases) {
      std::size_t j = k, from = 0;
      bool same = true;
      while (same && from <= p.size()) {
        const std::size_t blank = std::min(p.find(' ', from), p.size());
        same = j < tokens.size() && text(tokens[j]) == std::string_view(p).substr(from, blank - from);
        ++j;
        from = blank + 1;
      }
      if (same) {
        words.push_back(p);
        k = j;
        phrase = true;
        break;
      }
    }
    if (phrase) continue;
    words.emplace_back(text(tokens[k]));
    ++k;
  }
  for (const std::string& w : words) {
    if (std::find(texts_.begin(), texts_.end(), w) != texts_.end()) continue;
    texts_.push_back(w);
    words_.push_back(MeaningOf(w, abbreviations));
  }
}

std::string LineQuery::Key() const {
  std::string key;
  for (const QueryWord& w : words_) {
    key += w.text;
    key += '\x01';
  }
  return key;
}

bool LineQuery::Narrows(const LineQuery& before) const {
  // A plain word of three or more characters matches wherever it stands,
  // so a plain word that holds it matches only where it does; any other
  // word (short, a route, an abbreviation, a topic) keeps its matches only
  // as the same word again. Each word before must be kept so; and each
  // word now must keep one from before, for a match needs one of its words
  // in the line itself.
  const auto keeps = [](const QueryWord& now, const QueryWord& was) {
    return now.text == was.text || (now.Plain() && was.literal && was.text.size() > kShortWord &&
                                    now.text.find(was.text) != std::string::npos);
  };
  return std::ranges::all_of(before.words_, [&](const QueryWord& a) {
           return std::ranges::any_of(words_, [&](const QueryWord& b) { return keeps(b, a); });
         }) &&
         std::ranges::all_of(words_, [&](const QueryWord& b) {
           return std::ranges::any_of(before.words_, [&](const QueryWord& a) { return keeps(b, a); });
         });
}

bool LineQuery::Matches(std::string_view foldedText) const {
  return std::ranges::all_of(words_, [&](const QueryWord& w) { return WordQuality(foldedText, w) >= 0; });
}

}  // namespace misadose::search
