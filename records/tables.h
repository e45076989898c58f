// The capacities of the tables the topics read into, and the lines that
// fill them. The line blocks of three topics come from the heap: the
// program allocates them all at start-up and lends them to the readers
// (LineBlocks, records/shelf.h); the other tables are held in place.
#pragma once

#include "text/fields.h"
#include "text/table.h"

namespace misadose {

inline constexpr int kTherapyLineCount = 500;
inline constexpr int kToxLineCount = 230;
inline constexpr int kManagementSections = 10;
inline constexpr int kManagementSectionLines = 200;
inline constexpr int kReferenceLineCount = 200;
inline constexpr int kNonEnglishReferences = 38;
inline constexpr int kCitationLines = 4;
inline constexpr int kAbstractLinesMax = 50;
inline constexpr int kIndicationsMax = 50;
// The management menu window ends on screen row 6 + its line count, which
// must stay on the screen (row 24): at most 18 menu lines, 9 pairs.
inline constexpr int kManagementMenuLinesMax = 18;

// Heap-held lines, one block per line.
using TherapyLines = Table<TextLine*, kTherapyLineCount>;
using ToxLines = Table<TextLine*, kToxLineCount>;
using ManagementTexts = Table<Table<Line76*, kManagementSectionLines>, kManagementSections>;

}  // namespace misadose
