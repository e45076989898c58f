// Reported interventions of one incident: "therapy.cdx" gives the
// incident's block in "therapy.cdf", which groups the therapies by the
// indication they were given for.
#pragma once

#include <string_view>

#include "records/data_files.h"
#include "records/record_file.h"
#include "records/tables.h"

namespace misadose {

using IndicationName = Chars<60>;

// The lines of one indication in the line buffer, first to last.
struct TherapyRange {
  int first = 0;
  int last = -1;
};

struct InterventionTable {
  TherapyLines lines{};  // blocks LineBlocks lends
  Table<IndicationName, kIndicationsMax> indications{};
  Table<TherapyRange, kIndicationsMax> ranges{};
  int count = 0;  // indications whose lines are loaded
};

// The selector's one entry when the file says there are no indications.
inline constexpr std::string_view kNoneReported = "None reported";

// Reads the incident's indications and their therapy lines. Reading stops,
// with everything before it kept, at the indication limit, at the line
// limit (inside an indication, which keeps the therapies that fit), and at
// an indication without therapies, after which the file gives no position
// for the next one. After a missing file there is no indication at all,
// not even "None reported".
MissingFiles ReadInterventions(const DataFiles& files, int incident, InterventionTable& table);

}  // namespace misadose
