// Reported toxicities and complications of one incident: "tox.cdx" gives
// the incident's block in "tox.cdf", whose entries become the lines of the
// toxicity list, each entry's first line carrying its timeline.
#pragma once

#include <string_view>

#include "records/data_files.h"
#include "records/record_file.h"
#include "records/tables.h"

namespace misadose {

// Lines 0 to count - 1 of the blocks LineBlocks lends hold the list.
struct ToxicityList {
  ToxLines lines{};
  int count = 0;
};

// The list ends with an empty line after the last entry's own empty line,
// then this line.
inline constexpr std::string_view kToxicityEndLine = "End of reported toxicities and complications";

// Reads the incident's entries into the list. An entry takes its first
// line, its second and third lines when not empty, and an empty line;
// entries are taken while they fit together with the closing lines, so
// that a block with more entries than the buffer holds still gives a
// well-formed list. A missing file leaves the list empty.
MissingFiles ReadToxicities(const DataFiles& files, int incident, ToxicityList& list);

}  // namespace misadose
