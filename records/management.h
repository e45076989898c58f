// Suggested management of one incident: "manage.cdx" gives the incident's
// block in "manage.cdf", a row of sections of 76-character lines. Section
// 0 is the menu, measures and the lines that say when to consider them in
// turn; section k is the text of measure k (the k-th menu pair).
#pragma once

#include "records/data_files.h"
#include "records/record_file.h"
#include "records/tables.h"

namespace misadose {

struct ManagementTable {
  ManagementTexts texts{};  // blocks LineBlocks lends; section 0 is not used (the menu is below)
  Table<int, kManagementSections> counts{};  // the lines kept of each section
  Table<Line76, kManagementMenuLinesMax> menu{};
  int MenuLines() const { return counts[0]; }
};

// Fills the table from the incident's block. It is emptied first, so that
// after a missing file it offers nothing (an empty menu) rather than
// another incident's block. A block beyond the table's limits is cut to
// them; the reading positions still follow the counts the file gives, so
// what is kept is what the file holds there.
MissingFiles ReadManagement(const DataFiles& files, int incident, ManagementTable& table);

}  // namespace misadose
