// Case references: one list of lines in "sortref.cdf", the same for every
// incident.
#pragma once

#include "records/data_files.h"
#include "records/record_file.h"
#include "records/tables.h"

namespace misadose {

// The lines the topic shows: the view stops with line 190 at the bottom,
// so the last lines of the file are read but never shown.
inline constexpr int kReferenceLinesShown = 190;
static_assert(kReferenceLinesShown <= kReferenceLineCount);

struct ReferenceList {
  Table<Line76, kReferenceLineCount> lines{};  // all NUL until read
};

// Reads the file's lines into the list; a missing file leaves it as it was.
MissingFiles ReadReferences(const DataFiles& files, ReferenceList& list);

}  // namespace misadose
