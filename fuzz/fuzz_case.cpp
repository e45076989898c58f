/*
 * Turns an input's raw bytes into a FuzzCase and back, and a case's key bytes into keystrokes,
 * pauses and mouse events on a HeadlessPlatform script. DecodeCase walks the input through a
 * Reader, which cuts each request to the bytes left, so decoding has no failure result; EncodeCase
 * writes the same layout. Keys stay plain bytes in the case until QueueKeys or QueueFindKeys, two
 * unrelated readings of a byte, queues them.
 */
#include "fuzz/fuzz_case.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "records/layout.h"

namespace misadose::fuzz {

namespace {

std::uint16_t IncidentOf(std::uint8_t b) { return static_cast<std::uint16_t>(1 + b % layout::kIncidents); }

// Keeps at_ at or below data_.size(): the subtractions below are unsigned and would otherwise wrap
// to a huge count.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
  // Reads zeros past the end, so an empty input decodes as incident 1 with no file marked missing
  // and no keys.
  std::uint8_t Byte() { return at_ < data_.size() ? data_[at_++] : 0; }
  std::uint32_t Little(int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return v;
  }
  std::string Take(std::size_t n) {
    n = std::min(n, data_.size() - at_);
    std::string out(reinterpret_cast<const char*>(data_.data() + at_), n);
    at_ += n;
    return out;
  }
  std::size_t Left() const { return data_.size() - at_; }
  // Keeps the last n bytes out of reach of Take.
  std::string SplitOffEnd(std::size_t n) {
    // Capped by the unread bytes, not by the whole size, so the shortened data_ cannot end before
    // at_.
    n = std::min(n, Left());
    std::string tail(reinterpret_cast<const char*>(data_.data() + data_.size() - n), n);
    data_ = data_.first(data_.size() - n);
    return tail;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

void Little(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The keys a byte stands for, by its low four bits. Down is the most
// frequent, as the longest lists need many presses to reach their end.
enum class Kind { kUp, kDown, kEnter, kEsc, kCharacter, kExtended, kPause };
constexpr std::array<Kind, 16> kKinds = {
    Kind::kUp,    Kind::kUp,    Kind::kUp,  Kind::kUp,        Kind::kDown,     Kind::kDown,  Kind::kDown, Kind::kDown,
    Kind::kEnter, Kind::kEnter, Kind::kEsc, Kind::kCharacter, Kind::kExtended, Kind::kPause, Kind::kDown, Kind::kDown,
};
// Seeds are written with the key constants; reordering kKinds without them would change what a
// seed presses, so the build stops here.
static_assert(kKinds[key::kUp] == Kind::kUp && kKinds[key::kDown] == Kind::kDown &&
              kKinds[key::kEnter] == Kind::kEnter && kKinds[key::kEsc] == Kind::kEsc &&
              kKinds[key::kLetter] == Kind::kCharacter && kKinds[key::kPause] == Kind::kPause);

// By the high four bits: characters that no screen acts on, and some that
// a careless reading could take for one (0xBA and 0xC2 are the codes of the
// cursor keys, 27 that of ESC is left out).
constexpr std::array<std::uint8_t, 16> kCharacters = {'a',  'Z',  '0',  ' ',  '\t', '\b', 0x7F, '\n',
                                                      0x03, 0xBA, 0xC2, 0xFF, 0x80, 0x1A, 0x00, 'q'};
static_assert(kCharacters[key::kLetter >> 4] == 'a');
constexpr std::array<std::uint8_t, 16> kScans = {
    scan::kLeft,   scan::kRight,  scan::kHome,    scan::kEnd, scan::kPgUp, scan::kPgDn, scan::kF1, scan::kF1 + 9,
    scan::kInsert, scan::kDelete, scan::kBackTab, scan::kNul, 0x00,        0x0E,        0xFF,      0x85};

// The low four bits pick the kind and the high four its variant: 0x7D is kind 13, a pause, of 7 x
// 700 = 4900 ms. For Up, Down, Enter and ESC the high bits make no difference.
void QueueKey(HeadlessPlatform& p, std::uint8_t b) {
  const std::size_t high = b >> 4;
  switch (kKinds[b & 0x0F]) {
    case Kind::kUp:
      p.Key(keys::kUp);
      break;
    case Kind::kDown:
      p.Key(keys::kDown);
      break;
    case Kind::kEnter:
      p.Key(keys::kEnter);
      break;
    case Kind::kEsc:
      p.Key(keys::kEsc);
      break;
    case Kind::kCharacter:
      p.Key(KeyStroke{kCharacters[high], 0});
      break;
    case Kind::kExtended:
      p.Key(KeyStroke{0, kScans[high]});
      break;
    case Kind::kPause:
      p.Idle(static_cast<std::uint32_t>(high) * 700);
      break;
  }
}

}  // namespace

void QueueFindKeys(HeadlessPlatform& p, std::string_view bytes) {
  constexpr KeyStroke kMoves[] = {keys::kDown, keys::kUp, keys::kPgDn, keys::kPgUp, keys::kEnd, keys::kHome};
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    const std::size_t high = b >> 3;
    switch (b & 7) {
      case 0:
      case 1:
      case 2:
      case 3:
        p.Key(keys::Char(kFindCharacters[high]));
        break;
      case 4:
        p.Key(keys::kBackspace);
        break;
      case 5:
        // With six phrases kFirstPhrase is 26, so high 0 to 5 are moves, 6 to 19 the wheel, 20 to
        // 25 clicks and 26 to 31 phrases. A click at high 23 goes to 8 + 2 * 3 = 14.
        if (high < std::size(kMoves)) {
          p.Key(kMoves[high]);
        } else if (high < 20) {
          p.Wheel(8 + static_cast<int>(high % 15), 40, high % 2 == 0);
        } else if (high < kFirstPhrase) {
          p.Click(8 + 2 * static_cast<int>(high - 20), 10);
        } else {
          for (char ch : kFindPhrases[high - kFirstPhrase]) p.Key(keys::Char(ch));
        }
        break;
      case 6:
        p.Key(keys::kEnter);
        break;
      default:
        p.Key(keys::kEsc);
        break;
    }
  }
}

bool FuzzCase::ReadsOnVisit(int visit) const { return visit <= 1 || ((rereads >> ((visit - 2) % 8)) & 1) != 0; }

std::uint16_t FuzzCase::IncidentOnVisit(int visit) const {
  // Visits 2 to 9 use each of the eight bits once, so if none of them reads again, no later visit
  // does, and the loop can stop at 9.
  for (int v = 2; v <= std::min(visit, 9); ++v) {
    if (ReadsOnVisit(v)) return laterIncident;
  }
  return incident;
}

FuzzCase DecodeCase(std::span<const std::uint8_t> data, std::size_t fileCount) {
  Reader in(data);
  FuzzCase c;
  c.incident = IncidentOf(in.Byte());
  c.laterIncident = IncidentOf(in.Byte());
  c.rereads = in.Byte();
  const std::uint32_t missing = in.Little(2);
  const std::uint32_t keyCount = std::min<std::uint32_t>(in.Little(2), kMaxKeys);
  // The keys come off the end before any file is taken, or the last file, which takes all that is
  // left, would swallow them.
  c.keys = in.SplitOffEnd(keyCount);
  for (std::size_t i = 0; i < fileCount; ++i) {
    // A missing file's length and bytes are still consumed, so that the next file starts at its
    // own place.
    std::string bytes = i + 1 < fileCount ? in.Take(in.Little(4)) : in.Take(in.Left());
    if (i < 16 && ((missing >> i) & 1) != 0) {
      c.files.emplace_back(std::nullopt);
    } else {
      c.files.emplace_back(std::move(bytes));
    }
  }
  return c;
}

// A round trip needs incidents from 1 to layout::kIncidents, at most 16 files and at most kMaxKeys
// keys: DecodeCase would leave surplus keys to the last file.
std::string EncodeCase(const FuzzCase& c) {
  std::string out;
  out += static_cast<char>(c.incident - 1);
  out += static_cast<char>(c.laterIncident - 1);
  out += static_cast<char>(c.rereads);
  std::uint32_t missing = 0;
  for (std::size_t i = 0; i < c.files.size() && i < 16; ++i) {
    if (!c.files[i]) missing |= 1u << i;
  }
  Little(out, missing, 2);
  Little(out, static_cast<std::uint32_t>(c.keys.size()), 2);
  for (std::size_t i = 0; i < c.files.size(); ++i) {
    const std::string bytes = c.files[i].value_or("");
    if (i + 1 < c.files.size()) Little(out, static_cast<std::uint32_t>(bytes.size()), 4);
    out += bytes;
  }
  out += c.keys;
  return out;
}

void QueueKeys(HeadlessPlatform& p, std::string_view bytes) {
  for (char b : bytes) QueueKey(p, static_cast<std::uint8_t>(b));
}

void Require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace misadose::fuzz
