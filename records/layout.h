// Byte layouts of the nine data files: offsets, widths and record lengths,
// declared once. The readers of the topic screens and the data tool that
// builds and checks the files both use these; nothing else spells them out.
//
// Every file is single-byte code page 437 text in fixed-width fields at
// fixed offsets. Numbers are right-aligned decimal text with leading blanks.
// An index file (".cdx") holds, for incident k, the byte offset of k's
// block in its companion data file, in an entry at 2 + entryLength * (k - 1).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace misadose::layout {

inline constexpr std::uint16_t kIncidents = 19;

struct Field {
  std::uint32_t offset;
  std::uint32_t width;
};

struct IndexFile {
  std::string_view name;
  std::string_view dataName;
  std::uint32_t firstEntry;   // the first 2 bytes are not read
  std::uint32_t entryLength;  // L
  std::uint32_t offsetWidth;  // w: the offset field opens the entry
  bool trimTrailing;          // a left-aligned offset reads the same
  constexpr std::uint32_t EntryAt(std::uint32_t incident) const { return firstEntry + entryLength * (incident - 1); }
};

// --- cases.cdf: one record per incident ---
namespace cases {
inline constexpr std::string_view kFile = "cases.cdf";
inline constexpr std::uint32_t kFirstRecord = 2;
inline constexpr std::uint32_t kRecordLength = 818;
inline constexpr Field kNumberOfCases{0, 5};
// The fourteen 25-character fields follow in this file order, each as a
// first line then a second line.
inline constexpr std::uint32_t kPairsAt = 5;
inline constexpr std::uint32_t kPairWidth = 25;
enum Pair { kAge, kWeight, kDiscovery, kDose, kNormalizedDose, kPriorExposure, kDeath, kPairCount };
inline constexpr Field PairField(Pair item, int line /* 1 or 2 */) {
  return Field{kPairsAt + kPairWidth * (2 * static_cast<std::uint32_t>(item) + static_cast<std::uint32_t>(line - 1)),
               kPairWidth};
}
inline constexpr Field kNumberOfDeaths{355, 3};
inline constexpr std::uint32_t kCommentsAt = 358;
inline constexpr std::uint32_t kCommentWidth = 76;
inline constexpr std::uint32_t kCommentLines = 6;
inline constexpr std::uint32_t RecordAt(std::uint32_t incident) { return kFirstRecord + kRecordLength * (incident - 1); }
static_assert(PairField(kDeath, 2).offset + kPairWidth == kNumberOfDeaths.offset);
static_assert(kCommentsAt + kCommentWidth * kCommentLines + 4 == kRecordLength);
}  // namespace cases

// --- tox.cdx / tox.cdf ---
namespace tox {
inline constexpr IndexFile kIndex{"tox.cdx", "tox.cdf", 2, 9, 5, false};
// Block of one incident, from its offset P.
inline constexpr Field kCount{2, 3};  // N, the number of entries
inline constexpr std::uint32_t kEntriesAt = 5;
inline constexpr std::uint32_t kEntryLength = 247;
inline constexpr std::uint32_t kLineWidth = 80;  // three 80-character lines open each entry
inline constexpr std::uint32_t kLinesPerEntry = 3;
// The timeline occupies characters 30 to 74 of an entry's first line.
inline constexpr std::uint32_t kTimelineAt = 30;
}  // namespace tox

// --- therapy.cdx / therapy.cdf ---
namespace therapy {
inline constexpr IndexFile kIndex{"therapy.cdx", "therapy.cdf", 2, 9, 5, true};
// Block of one incident, from its offset P.
inline constexpr Field kIndicationCount{5, 2};  // I
inline constexpr std::uint32_t kRecordsAt = 7;
inline constexpr std::uint32_t kRecordLength = 312;
// A record per therapy; the first record of each indication also carries
// the indication's therapy count T and its name. Offsets within a record:
inline constexpr Field kTherapyCount{0, 3};
inline constexpr Field kIndicationName{3, 60};
inline constexpr std::uint32_t kHeaderLength = 63;
inline constexpr std::uint32_t kLineWidth = 80;
inline constexpr std::uint32_t kLinesPerRecord = 3;
// The timeline occupies characters 32 to 76 of a therapy line.
inline constexpr std::uint32_t kTimelineAt = 32;
static_assert(kHeaderLength + kLineWidth * kLinesPerRecord + 9 == kRecordLength);
}  // namespace therapy

// --- manage.cdx / manage.cdf ---
namespace manage {
inline constexpr IndexFile kIndex{"manage.cdx", "manage.cdf", 2, 10, 6, false};
// Block of one incident, from its offset B.
inline constexpr Field kSectionCount{2, 2};  // N
inline constexpr std::uint32_t kCountsAt = 4;
inline constexpr std::uint32_t kCountWidth = 3;  // one line count per section
inline constexpr std::uint32_t CountAt(std::uint32_t section) { return kCountsAt + kCountWidth * (section - 1); }
// Lines of all sections follow the counts and a 2-byte line end.
inline constexpr std::uint32_t LinesAt(std::uint32_t sections) { return kCountsAt + kCountWidth * sections + 2; }
inline constexpr std::uint32_t kLineStride = 78;
inline constexpr std::uint32_t kLineWidth = 76;
}  // namespace manage

// --- sortref.cdf: one list of lines for all incidents ---
namespace sortref {
inline constexpr std::string_view kFile = "sortref.cdf";
inline constexpr std::uint32_t kLines = 193;
inline constexpr std::uint32_t kLineStride = 78;
inline constexpr std::uint32_t kLineWidth = 76;
inline constexpr std::uint32_t LineAt(std::uint32_t line) { return kLineStride * (line - 1); }
}  // namespace sortref

// --- nonrefs.cdf: 38 records one after the other ---
namespace nonrefs {
inline constexpr std::string_view kFile = "nonrefs.cdf";
inline constexpr std::uint32_t kReferences = 38;
inline constexpr Field kAbstractCount{0, 2};  // A
inline constexpr std::uint32_t kCitationsAt = 4;
inline constexpr std::uint32_t kCitationLines = 4;
inline constexpr std::uint32_t kAbstractAt = 316;
inline constexpr std::uint32_t kLineStride = 78;
inline constexpr std::uint32_t kLineWidth = 76;
inline constexpr std::uint32_t RecordLength(std::uint32_t abstractLines) { return kAbstractAt + kLineStride * abstractLines; }
static_assert(kCitationsAt + kLineStride * kCitationLines == kAbstractAt);
}  // namespace nonrefs

// The nine files, in the order the data tool writes and checks them.
inline constexpr std::array<std::string_view, 9> kFileNames = {
    cases::kFile,         tox::kIndex.name,        tox::kIndex.dataName,
    therapy::kIndex.name, therapy::kIndex.dataName, manage::kIndex.name,
    manage::kIndex.dataName, sortref::kFile,       nonrefs::kFile,
};

}  // namespace misadose::layout
