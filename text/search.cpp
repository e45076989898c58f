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

Query::Query(std::string_view cp437) {
  const std::string folded = Fold(cp437);
  std::vector<std::string> words;
  for (std::size_t at = 0; at < folded.size();) {
    const std::size_t start = folded.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(folded.find(' ', start), folded.size());
    words.push_back(folded.substr(start, end - start));
    at = end;
  }
  // A word within another adds nothing to what must be found; the longer
  // ones are looked for first, as they let through the fewest texts.
  for (std::size_t i = 0; i < words.size(); ++i) {
    bool within = false;
    for (std::size_t j = 0; j < words.size() && !within; ++j) {
      if (i == j) continue;
      const bool inside = words[j].find(words[i]) != std::string::npos;
      within = inside && (words[j].size() > words[i].size() || j < i);
    }
    if (!within) words_.push_back(words[i]);
  }
  std::stable_sort(words_.begin(), words_.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

bool Query::Matches(std::string_view foldedText) const {
  for (const std::string& w : words_) {
    if (FindIn(foldedText, w, 0) == std::string_view::npos) return false;
  }
  return true;
}

int Query::WordsInside(std::string_view foldedText) const {
  const int rank = Rank(foldedText);
  return rank < 0 ? static_cast<int>(words_.size()) : rank;
}

std::vector<std::uint8_t> WordStarts(std::string_view foldedText) {
  std::vector<std::uint8_t> starts;
  for (std::size_t at = 0; at < foldedText.size() && at <= 255; ++at) {
    if (IsWordByte(foldedText[at]) && (at == 0 || !IsWordByte(foldedText[at - 1]))) {
      starts.push_back(static_cast<std::uint8_t>(at));
    }
  }
  return starts;
}

int Query::Rank(std::string_view foldedText) const {
  const std::vector<std::uint8_t> starts = WordStarts(foldedText);
  return Rank(foldedText, starts);
}

int WordPlace(std::string_view foldedText, std::span<const std::uint8_t> wordStarts, std::string_view word) {
  if (word.empty()) return 0;
  if (!IsWordByte(word[0])) return FindIn(foldedText, word, 0) == std::string_view::npos ? -1 : 0;
  const char* t = foldedText.data();
  const std::size_t n = word.size();
  for (std::uint8_t at : wordStarts) {
    if (at + n > foldedText.size() || t[at] != word[0]) continue;
    std::size_t k = 1;
    while (k < n && t[at + k] == word[k]) ++k;
    if (k == n) return 0;
  }
  // WordStarts gives the starts in the first 256 bytes; past those, a
  // search looks for one.
  std::size_t at = FindIn(foldedText, word, 0);
  if (at == std::string_view::npos) return -1;
  while (at != std::string_view::npos && (at <= 255 || !StartsWord(foldedText, at))) at = FindIn(foldedText, word, at + 1);
  return at == std::string_view::npos ? 1 : 0;
}

int Query::Rank(std::string_view foldedText, std::span<const std::uint8_t> wordStarts) const {
  int inside = 0;
  for (const std::string& w : words_) {
    const int place = WordPlace(foldedText, wordStarts, w);
    if (place < 0) return -1;
    inside += place;
  }
  return inside;
}

bool Query::Narrows(const Query& wider) const {
  for (const std::string& w : wider.words_) {
    bool within = false;
    for (const std::string& mine : words_) within = within || mine.find(w) != std::string::npos;
    if (!within) return false;
  }
  return true;
}

}  // namespace misadose::search
