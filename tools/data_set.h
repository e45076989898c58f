// A whole data set in memory: what the source describes and what the nine
// files hold, independent of either form. Text is code page 437 bytes, as
// it is stored; a field's text may be shorter than the field (the files pad
// it with blanks).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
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
