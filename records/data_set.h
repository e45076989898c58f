// A whole data set in memory: what the source describes and what the nine
// files hold, independent of either form. Text is code page 437 bytes, as
// it is stored; a field's text may be shorter than the field (the files pad
// it with blanks).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"
#include "records/tables.h"

namespace misadose::data {

// What the program's tables hold. Every file the tool writes keeps to these,
// and `check` reports any file that does not.
namespace limits {
// A toxicity entry takes at most four lines of the list, which also ends in
// two lines of its own.
inline constexpr std::size_t kToxEntries = (kToxLineCount - 2) / 4;
inline constexpr std::size_t kIndications = kIndicationsMax;
// Each therapy takes four lines: its three and an empty one.
inline constexpr std::size_t kTherapies = kTherapyLineCount / 4;
inline constexpr std::size_t kManagementSections = misadose::kManagementSections;
inline constexpr std::size_t kMenuLines = kManagementMenuLinesMax;
inline constexpr std::size_t kMeasures = kMenuLines / 2;
inline constexpr std::size_t kSectionLines = kManagementSectionLines;
inline constexpr std::size_t kAbstractLines = kAbstractLinesMax;
inline constexpr std::size_t kNonEnglishReferences = misadose::kNonEnglishReferences;
inline constexpr std::size_t kReferenceLines = layout::sortref::kLines;
static_assert(kMeasures + 1 <= kManagementSections);
static_assert(4 * kToxEntries + 2 <= kToxLineCount);

// The largest offset an index entry of `digits` digits holds.
constexpr std::uint64_t MaxOffset(std::uint32_t digits) {
  std::uint64_t max = 1;
  for (std::uint32_t i = 0; i < digits; ++i) max *= 10;
  return max - 1;
}

// The largest size a data file can have within these limits: past it, no
// data set has anything the program reads. For the three indexed files it
// is the last offset their index can hold and the largest block there.
constexpr std::uint64_t LargestFileSize(std::string_view name) {
  using namespace layout;
  if (name == cases::kFile) return cases::RecordAt(kIncidents + 1);
  if (name == tox::kIndex.name) return tox::kIndex.EntryAt(kIncidents + 1);
  if (name == therapy::kIndex.name) return therapy::kIndex.EntryAt(kIncidents + 1);
  if (name == manage::kIndex.name) return manage::kIndex.EntryAt(kIncidents + 1);
  if (name == tox::kIndex.dataName) {
    return MaxOffset(tox::kIndex.offsetWidth) + tox::kEntriesAt + std::uint64_t{tox::kEntryLength} * kToxEntries;
  }
  if (name == therapy::kIndex.dataName) {
    return MaxOffset(therapy::kIndex.offsetWidth) + therapy::kRecordsAt +
           std::uint64_t{therapy::kRecordLength} * kTherapies;
  }
  if (name == manage::kIndex.dataName) {
    return MaxOffset(manage::kIndex.offsetWidth) + manage::LinesAt(kManagementSections) +
           std::uint64_t{manage::kLineStride} * (kMenuLines + kMeasures * kSectionLines);
  }
  if (name == sortref::kFile) return sortref::LineAt(sortref::kLines + 1);
  if (name == nonrefs::kFile) return std::uint64_t{nonrefs::kReferences} * nonrefs::RecordLength(kAbstractLines);
  return 0;
}

// The nine files of the largest data set together.
constexpr std::uint64_t LargestDataSetSize() {
  std::uint64_t sum = 0;
  for (std::string_view name : layout::kFileNames) sum += LargestFileSize(name);
  return sum;
}

// The largest source a data set needs: four bytes for every byte of the
// largest data set's files. A character of a text takes at most three
// bytes of UTF-8 where the files give it one, and the quotes, indents and
// keys of a line take less than the padding and line ends of its field.
inline constexpr std::uint64_t kSourceBytes = 4 * LargestDataSetSize();

// Keys, table headers and list items of the largest data set's source:
// the most its tables and lists can hold.
constexpr std::uint64_t LargestSourceValues() {
  constexpr std::uint64_t timeline = 1 + 3;  // the key and its three hours
  constexpr std::uint64_t cases = 1 + 2 + layout::cases::kPairCount * (1 + 2) + 1 + layout::cases::kCommentLines;
  constexpr std::uint64_t toxicity = 1 + 1 + 1 + 2 + timeline;
  constexpr std::uint64_t indication = 1 + 1;
  constexpr std::uint64_t therapy = 1 + 1 + layout::therapy::kLinesPerRecord + timeline;
  constexpr std::uint64_t measure = 1 + 3 + kSectionLines;
  constexpr std::uint64_t incident =
      cases + kToxEntries * toxicity + kIndications * indication + kTherapies * therapy + kMeasures * measure;
  constexpr std::uint64_t references = 1 + 1 + kReferenceLines;
  constexpr std::uint64_t nonEnglish = 1 + 2 + layout::nonrefs::kCitationLines + kAbstractLines;
  return layout::kIncidents * incident + references + kNonEnglishReferences * nonEnglish;
}

// A source may hold twice as many keys and items as the largest data set
// needs (a maintainer may spell a table out key by key); past that it is
// refused before it is parsed, which bounds the parser's memory.
inline constexpr std::uint64_t kSourceValues = 2 * LargestSourceValues();

// How deep a source may nest keys and tables: the header's dotted parts,
// then each key's, and each list or inline table a value opens. A data set
// needs 6: four parts of [[incident.6.indication.therapy]], then
// timeline = { onset = 2 } or a list of lines = [...].
inline constexpr std::uint32_t kSourceNesting = 12;
inline constexpr std::uint32_t kDataSetNesting = 6;
}  // namespace limits

struct CaseRecord {
  std::string numberOfCases;
  // First and second line of each of the fourteen paired fields, in the
  // order of layout::cases::Pair.
  std::array<std::array<std::string, 2>, layout::cases::kPairCount> pairs;
  std::string numberOfDeaths;
  std::vector<std::string> comments;  // 0 to 6, none empty
};

struct ToxicityEntry {
  std::string first;  // as shown: the timeline is part of it
  std::string second;
  std::string third;
};

struct Therapy {
  std::array<std::string, layout::therapy::kLinesPerRecord> lines;  // as shown
};

struct Indication {
  std::string name;
  std::vector<Therapy> therapies;  // at least one
};

// One pair of the management menu and the text section behind it.
struct Measure {
  std::string name;
  std::string when;
  std::vector<std::string> text;
};

struct Incident {
  CaseRecord cases;
  std::vector<ToxicityEntry> toxicities;
  std::vector<Indication> indications;
  std::vector<Measure> measures;  // at least one
};

struct NonEnglishReference {
  std::array<std::string, layout::nonrefs::kCitationLines> citation;
  std::vector<std::string> abstract;
};

struct DataSet {
  std::array<Incident, layout::kIncidents> incidents;  // incident k at k - 1
  // Up to 193 lines and 38 references; the files pad what is missing with
  // blank lines and empty references.
  std::vector<std::string> references;
  std::vector<NonEnglishReference> nonEnglish;
};

}  // namespace misadose::data
