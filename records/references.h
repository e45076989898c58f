// Case references: one list of lines in "sortref.cdf", the same for every
// incident.
#pragma once

#include "records/data_files.h"
#include "records/record_file.h"
#include "records/tables.h"

namespace misadose {

struct ReferenceList {
  Table<Line76, kReferenceLineCount> lines{};  // all NUL until read
};

// Reads the file's lines into the list; a missing file leaves it as it was.
MissingFiles ReadReferences(const DataFiles& files, ReferenceList& list);

}  // namespace misadose
