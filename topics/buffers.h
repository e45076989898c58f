// The long-lived text buffers that the program shell owns and lends to the
// topic screens, and the tables the main loop keeps for them between visits.
#pragma once

#include <array>
#include <cstdint>

#include "text/fields.h"
#include "text/numbered.h"

namespace misadose {

inline constexpr std::size_t kTherapyLineCount = 500;
inline constexpr std::size_t kToxLineCount = 230;
inline constexpr std::size_t kManagementSections = 10;
inline constexpr std::size_t kManagementSectionLines = 200;
inline constexpr std::size_t kReferenceLineCount = 200;
inline constexpr std::size_t kNonEnglishReferences = 38;
inline constexpr std::size_t kCitationLines = 4;
inline constexpr std::size_t kAbstractLinesMax = 50;
inline constexpr std::size_t kIndicationsMax = 50;
inline constexpr std::size_t kManagementTableSize = 30;
// The management menu window ends on screen row 6 + its line count, which
// must stay on the screen (row 24): at most 18 menu lines, 9 pairs.
inline constexpr std::size_t kManagementMenuLinesMax = 18;

// Heap-held lines, one block per line, allocated at start-up.
using TherapyLines = Numbered<TextLine*, kTherapyLineCount>;
using ToxLines = Numbered<TextLine*, kToxLineCount>;
using ManagementTexts = Numbered<Numbered<Line76*, kManagementSectionLines>, kManagementSections>;
// Held in place for the whole run, all NUL at start.
using ReferenceLines = Numbered<Line76, kReferenceLineCount>;
using NonEnglishCitations = Numbered<Numbered<Line76, kCitationLines>, kNonEnglishReferences>;
// Filled by the non-English topic with blocks it allocates; the main loop
// frees them at the end.
using AbstractLines = Numbered<Numbered<Line76*, kAbstractLinesMax>, kNonEnglishReferences>;
using NonEnglishIntro = std::array<Chars<60>, 11>;

// Kept by the main loop between visits of a topic.
using IndicationName = Chars<60>;
using Indications = Numbered<IndicationName, kIndicationsMax>;
struct TherapyRange {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
};
using TherapyRanges = Numbered<TherapyRange, kIndicationsMax>;
using ManagementCounts = std::array<std::uint16_t, kManagementTableSize>;  // entry 0 unused
using ManagementMenu = std::array<Line76, kManagementTableSize>;            // entry 0 unused
using AbstractCounts = Numbered<std::uint16_t, kNonEnglishReferences>;

// What the main loop keeps for the per-incident topics and the abstracts
// from one visit to the next, beside the shell's line buffers.
struct TopicMemory {
  std::uint16_t toxLineCount = 0;
  Indications indications{};
  std::uint16_t indicationCount = 0;
  TherapyRanges indicationRanges{};
  ManagementCounts managementCounts{};
  ManagementMenu managementMenu{};
  AbstractCounts abstractCounts{};
};

}  // namespace misadose
