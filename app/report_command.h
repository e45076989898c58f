// `misadose --report INCIDENT`: the document of one incident or of all,
// written to standard output without a terminal.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "records/data_files.h"
#include "report/report.h"

namespace misadose {

// The message of a choice that names no incident, with the incidents the
// user may have meant, one a line; the caller adds the usage.
void PrintReportChoiceError(const ReportChoice& choice, std::FILE* err);

// The exit statuses of a report.
inline constexpr int kReportComplete = 0;
inline constexpr int kReportNotWritten = 1;
inline constexpr int kReportFilesMissing = 3;  // written, but some data files could not be opened or are damaged

// The incidents a report can name, "NUMBER<tab>TITLE" a line, for scripts
// and shell completion.
void PrintIncidents(std::FILE* out);

// Writes the document to `out`, or when `output` names a file other than
// "-", to that file whole (app/whole_file.h), and, for each data file that
// could not be opened, a line to `err` (the document says so in its place
// too): "File not found" for a missing file, "cannot read" with the reason
// for one that is there but cannot be read. Returns the exit status: 0 when complete, 3 when data files were
// missing, 1 when the document could not be written whole.
int WriteReportTo(const DataFiles& files, const ReportChoice& choice, ReportFormat format,
                  const std::optional<std::string>& output, std::FILE* out, std::FILE* err);

}  // namespace misadose
