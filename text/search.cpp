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

// The routes a clinician writes in two letters, and the word each stands
// for.
struct Route {
  std::string_view abbreviation, word;
};
constexpr std::array<Route, 5> kRoutes = {{
    {"it", "intrathecal"},
    {"iv", "intravenous"},
    {"im", "intramuscular"},
    {"sc", "subcutaneous"},
    {"po", "oral"},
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

}  // namespace

std::string_view RouteOf(std::string_view foldedWord) {
  for (const Route& r : kRoutes) {
    if (foldedWord == r.abbreviation) return r.word;
  }
  return {};
}

int WordQuality(std::string_view foldedText, std::string_view foldedWord) {
  if (foldedWord.empty()) return 0;
  const bool startsOnly = foldedWord.size() <= kShortWord;
  int best = PlaceOf(foldedText, foldedWord, startsOnly, false);
  if (best != 0 && AllWordBytes(foldedWord)) {
    // A route found counts as the whole word it is short for.
    if (const std::string_view route = RouteOf(foldedWord); !route.empty()) {
      const int q = PlaceOf(foldedText, route, true, true);
      if (q >= 0 && (best < 0 || q < best)) best = q;
    }
  }
  return best;
}

LineQuery::LineQuery(std::string_view cp437) {
  const std::string folded = Fold(cp437);
  for (std::size_t at = 0; at < folded.size();) {
    const std::size_t start = folded.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(folded.find(' ', start), folded.size());
    std::string word = folded.substr(start, end - start);
    if (std::find(words_.begin(), words_.end(), word) == words_.end()) words_.push_back(std::move(word));
    at = end;
  }
}

bool LineQuery::Narrows(const LineQuery& before) const {
  // A word of three or more characters matches wherever it stands, so a
  // word that holds it matches only where it does; a shorter one has rules
  // of its own (word starts, routes), and only the same word again keeps
  // its matches. Each word before must be kept so; and each word now must
  // keep one from before, for a match needs one of its words in the line
  // itself.
  const auto keeps = [](const std::string& now, const std::string& was) {
    return now == was || (was.size() > kShortWord && now.find(was) != std::string::npos);
  };
  const auto keptBy = [&](const std::vector<std::string>& words, auto&& holds) {
    return std::ranges::all_of(words, [&](const std::string& w) { return holds(w); });
  };
  return keptBy(before.words_,
                [&](const std::string& a) { return std::ranges::any_of(words_, [&](const std::string& b) { return keeps(b, a); }); }) &&
         keptBy(words_, [&](const std::string& b) {
           return std::ranges::any_of(before.words_, [&](const std::string& a) { return keeps(b, a); });
         });
}

bool LineQuery::Matches(std::string_view foldedText) const {
  return std::ranges::all_of(words_, [&](const std::string& w) { return WordQuality(foldedText, w) >= 0; });
}

}  // namespace misadose::search
