// `misadose --report INCIDENT`: the document of one incident or of all,
// written to standard output without a terminal.
#pragma once

#include <cstdio>

#include "records/data_files.h"
#include "report/report.h"

namespace misadose {

// The message of a choice that names no incident, with the incidents the
// user may have meant, one a line; the caller adds the usage.
void PrintReportChoiceError(const ReportChoice& choice, std::FILE* err);

// Writes the document to `out` and, for each data file that could not be
// opened, a line to `err` (the document says so in its place too). Returns
// the exit status: 0, or 1 when the document could not be written whole.
int WriteReportTo(const DataFiles& files, const ReportChoice& choice, ReportFormat format, std::FILE* out,
                  std::FILE* err);

}  // namespace misadose
