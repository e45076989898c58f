// One fuzzing input: which incident a topic is called for, which data files
// exist and what they hold, and the keys pressed. The same layout is written
// by the seed tool from the sample data and read by every target:
//
//   byte 0      the incident of the first visit: 1 + b % 19
//   byte 1      the incident of a later visit that reads again: 1 + b % 19
//   byte 2      rereads: bit (v - 2) % 8 set makes visit v (v >= 2) read its
//               files again, as after a new choice in the main menu
//   bytes 3-4   missing files: bit i set leaves file i out (little-endian)
//   bytes 5-6   n, the number of key bytes (little-endian), at most
//               kMaxKeys: more keys would only make a run slower
//   then        the files in the target's order, each but the last as a
//               4-byte little-endian length and that many bytes, the last
//               taking what is left before the keys
//   last n      the keys, one byte each (see KeyFor)
//
// Lengths that claim more than the input holds take what there is, so every
// byte string is a valid input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless_platform.h"

namespace misadose::fuzz {

struct FuzzCase {
  std::uint16_t incident = 1;
  std::uint16_t laterIncident = 1;
  std::uint8_t rereads = 0;
  std::vector<std::optional<std::string>> files;  // in the target's order; none = missing
  std::string keys;

  // Whether visit v (1 for the first) reads its files: the first always.
  bool ReadsOnVisit(int visit) const;
  // The incident of visit v: the first one's until a visit reads again.
  std::uint16_t IncidentOnVisit(int visit) const;
};

inline constexpr std::size_t kHeaderSize = 7;
inline constexpr std::size_t kMaxKeys = 512;

FuzzCase DecodeCase(std::span<const std::uint8_t> data, std::size_t fileCount);
std::string EncodeCase(const FuzzCase& c);

// Key bytes that stand for the keys the screens act on, for seeds; any
// other byte is one of these or another key, or a pause (see KeyFor).
namespace key {
inline constexpr char kUp = 0;
inline constexpr char kDown = 4;
inline constexpr char kEnter = 8;
inline constexpr char kEsc = 10;
inline constexpr char kLetter = 11;  // a plain character key
inline constexpr char kPause = 13;   // no key for a moment, the clock moving on
}  // namespace key

// Queues the keys of `bytes` on the platform's script, in order.
void QueueKeys(HeadlessPlatform& p, std::string_view bytes);

// The key bytes of the Find target, which types into Find: by the low
// three bits a character (0 to 3; the high five bits pick it from
// kFindCharacters), Backspace (4), a move (5; by the high bits Down, Up,
// PgDn, PgUp, End, Home, a turn of the wheel, a click on a match, or one
// of the kFindPhrases typed whole), Enter (6) or ESC (7).
inline constexpr std::string_view kFindCharacters = "aeioulmnprstcdh yg0123456789-.,(";
static_assert(kFindCharacters.size() == 32);
// What a clinician types that the characters above cannot: routes in two
// letters, a misspelt drug, a case window's label with its value.
inline constexpr std::string_view kFindPhrases[] = {"IT ", "iv ", "po ", "sc ", "metotrexate ", "Dose (mean/mg): 1"};
inline constexpr std::size_t kFirstPhrase = 32 - std::size(kFindPhrases);
namespace findkey {
constexpr char Typed(char c) {
  return static_cast<char>(static_cast<unsigned>(kFindCharacters.find(c) % 32) << 3);
}
inline constexpr char kBackspace = 4;
inline constexpr char kDown = 5;
inline constexpr char kPgDn = 5 | (2 << 3);
inline constexpr char kEnd = 5 | (4 << 3);
inline constexpr char kEnter = 6;
inline constexpr char kEsc = 7;
constexpr char Phrase(std::size_t i) { return static_cast<char>(5 | ((kFirstPhrase + i) << 3)); }
}  // namespace findkey
void QueueFindKeys(HeadlessPlatform& p, std::string_view bytes);

// Ends the process with a message when an invariant does not hold, so that
// libFuzzer records the input as a crash.
void Require(bool holds, std::string_view what);

}  // namespace misadose::fuzz
