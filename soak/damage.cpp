/*
 * Damages a set of files in place, drawing every choice from one random generator, and returns a
 * line for each change. Damage picks a file and a kind of change; to spoil a count it first has
 * CountFields search the files as they stand, so changes made a moment before steer where the next
 * one lands. Decimal reads the numbers that lead from field to field, Garbage makes the
 * replacement text and Printable puts that text into the message. The order of the draws is part
 * of the result: adding or moving one gives a seed different damage.
 */
#include "soak/damage.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "records/layout.h"

namespace misadose::soak {

namespace {

namespace layout = misadose::layout;

// The place may lie past the end of its file: CountFields lists fields without testing that they
// fit, and Damage tests before it writes.
struct CountField {
  std::string_view file;
  std::uint32_t at;
  std::uint32_t width;
  std::string what;
};

// Leading blanks are skipped and the rest must be digits: "  12" gives 12, "1 2" gives nullopt. A
// field of blanks gives 0, not nullopt, and one that runs past the end gives nullopt.
std::optional<std::uint32_t> Decimal(const std::string& bytes, std::uint32_t at, std::uint32_t width) {
  if (at + width > bytes.size()) return std::nullopt;
  std::uint32_t v = 0;
  bool digits = false;
  for (std::uint32_t i = 0; i < width; ++i) {
    char c = bytes[at + i];
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
    digits = true;
  }
  return v;
}

// The number fields that say how much there is to read, found through the
// files as they are: the index entries, the counts at the start of each
// incident's block, the abstract counts of the non-English records.
std::vector<CountField> CountFields(const FileSet& files) {
  std::vector<CountField> out;
  auto blocks = [&](const layout::IndexFile& index, auto&& addCounts) {
    auto idx = files.find(index.name);
    if (idx == files.end()) return;
    for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
      const std::uint32_t entry = index.EntryAt(k);
      // Listed before it is read, so an offset that is already unreadable can still be drawn. Only
      // the fields inside the block depend on reading it.
      out.push_back({index.name, entry, index.offsetWidth, "offset of incident " + std::to_string(k)});
      std::optional<std::uint32_t> block = Decimal(idx->second, entry, index.offsetWidth);
      if (block) addCounts(*block, k);
    }
  };
  blocks(layout::tox::kIndex, [&](std::uint32_t b, std::uint32_t k) {
    out.push_back({layout::tox::kIndex.dataName, b + layout::tox::kCount.offset, layout::tox::kCount.width,
                   "entry count of incident " + std::to_string(k)});
  });
  blocks(layout::therapy::kIndex, [&](std::uint32_t b, std::uint32_t k) {
    namespace th = layout::therapy;
    out.push_back({th::kIndex.dataName, b + th::kIndicationCount.offset, th::kIndicationCount.width,
                   "indication count of incident " + std::to_string(k)});
    out.push_back({th::kIndex.dataName, b + th::kRecordsAt + th::kTherapyCount.offset, th::kTherapyCount.width,
                   "first therapy count of incident " + std::to_string(k)});
  });
  blocks(layout::manage::kIndex, [&](std::uint32_t b, std::uint32_t k) {
    namespace m = layout::manage;
    out.push_back({m::kIndex.dataName, b + m::kSectionCount.offset, m::kSectionCount.width,
                   "section count of incident " + std::to_string(k)});
    // All three sections are listed whatever the section count in the block says.
    for (std::uint32_t s = 1; s <= 3; ++s) {
      out.push_back({m::kIndex.dataName, b + m::CountAt(s), m::kCountWidth,
                     "line count of section " + std::to_string(s) + " of incident " + std::to_string(k)});
    }
  });
  if (auto nonrefs = files.find(layout::nonrefs::kFile); nonrefs != files.end()) {
    namespace n = layout::nonrefs;
    // These records have no index here: each one starts where the one before ends, and that
    // depends on its abstract count.
    std::uint32_t at = 0;
    for (std::uint32_t i = 1; i <= n::kReferences; ++i) {
      out.push_back({n::kFile, at + n::kAbstractCount.offset, n::kAbstractCount.width,
                     "abstract count of reference " + std::to_string(i)});
      std::optional<std::uint32_t> a = Decimal(nonrefs->second, at + n::kAbstractCount.offset, n::kAbstractCount.width);
      // Without this count the start of the next record is unknown, so the walk ends; the
      // unreadable field itself is already in the list.
      if (!a) break;
      at += n::RecordLength(*a);
    }
  }
  return out;
}

// The result is exactly `width` bytes long, so writing it over a field moves nothing else in the
// file. For width 4, "-1" becomes "  -1", "999999" becomes "9999" and "" becomes four blanks.
std::string Garbage(Random& rng, std::uint32_t width) {
  // Too large, zero, blank, signed, not digits, a line end, the end-of-file
  // character, or random bytes.
  static constexpr std::array<std::string_view, 12> kGarbage = {
      "999999", "65535", "0", "", "-1", "x9", "\r\n", "\x1A", " 9 9", "99", "4294967295", "00000000"};
  std::string g;
  if (rng.Chance(250)) {
    for (std::uint32_t i = 0; i < width; ++i) g += static_cast<char>(rng.Below(256));
  } else {
    g = std::string(kGarbage[rng.Below(kGarbage.size())]);
  }
  // Right-aligned in the field, cut to it.
  if (g.size() < width) g.insert(0, width - g.size(), ' ');
  return g.substr(0, width);
}

std::string Printable(const std::string& s) {
  std::string out;
  for (char ch : s) {
    // Where char is signed, a byte from 0x80 up would be negative and the shift below would give
    // an index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> Damage(FileSet& files, Random& rng, bool loseAFile) {
  std::vector<std::string> done;
  if (loseAFile && !files.empty()) {
    auto file =
        std::next(files.begin(), static_cast<std::ptrdiff_t>(rng.Below(static_cast<std::uint32_t>(files.size()))));
    // Described before the erase, which destroys the name the iterator points to.
    done.push_back(file->first + " missing");
    files.erase(file);
  }
  const std::uint32_t changes = 1 + rng.Below(4);
  // A draw that finds nothing to change still uses up one of the rounds, and the loop ends early
  // once no file is left.
  for (std::uint32_t n = 0; n < changes && !files.empty(); ++n) {
    auto file =
        std::next(files.begin(), static_cast<std::ptrdiff_t>(rng.Below(static_cast<std::uint32_t>(files.size()))));
    // A copy, because the last case erases the entry and names it afterwards.
    const std::string name = file->first;
    std::string& bytes = file->second;
    const auto size = static_cast<std::uint32_t>(bytes.size());
    switch (rng.Below(6)) {
      case 0: {
        // One cut in five empties the file; the others keep 0 to `size` bytes.
        const std::uint32_t length = rng.Chance(200) ? 0 : rng.Below(size + 1);
        bytes.resize(length);
        done.push_back(name + " cut to " + std::to_string(length) + " of " + std::to_string(size) + " bytes");
        break;
      }
      case 1: {
        if (size == 0) break;
        const std::uint32_t flips = 1 + rng.Below(64);
        for (std::uint32_t i = 0; i < flips; ++i) {
          // The mask is 1 to 255, since XOR with 0 would leave the byte as it was.
          bytes[rng.Below(size)] ^= static_cast<char>(1 + rng.Below(255));
        }
        done.push_back(name + ": " + std::to_string(flips) + " bytes flipped");
        break;
      }
      case 2:
      case 3: {
        // The field is drawn from the whole set, so the file changed here need not be the one
        // drawn above.
        std::vector<CountField> fields = CountFields(files);
        if (fields.empty()) break;
        const CountField& f = fields[rng.Below(static_cast<std::uint32_t>(fields.size()))];
        auto target = files.find(f.file);
        if (target == files.end() || f.at + f.width > target->second.size()) break;
        const std::string g = Garbage(rng, f.width);
        target->second.replace(f.at, f.width, g);
        done.push_back(std::string(f.file) + ": " + f.what + " at byte " + std::to_string(f.at) + " set to '" +
                       Printable(g) + "'");
        break;
      }
      case 4: {
        // From nothing to a little over twice the size: 100 bytes become 0 to 263, and an empty
        // file can gain up to 63.
        const std::uint32_t length = rng.Below(2 * size + 64);
        bytes.clear();
        for (std::uint32_t i = 0; i < length; ++i) bytes += static_cast<char>(rng.Below(256));
        done.push_back(name + " replaced by " + std::to_string(length) + " random bytes");
        break;
      }
      default:
        files.erase(file);
        done.push_back(name + " missing");
        break;
    }
  }
  // Reached when the set was empty or each round found nothing to change; the caller gets at least
  // one line.
  if (done.empty()) done.push_back("nothing changed");
  return done;
}

}  // namespace misadose::soak
