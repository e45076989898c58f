/*
 * Prints reports and incident lists to plain C streams and turns the outcome of a report into an
 * exit status. WriteReportTo has the whole document built in memory first, then sends it to a file
 * or to the given stream, and after that names missing and damaged data files on the error stream.
 * A failed write returns 1 before those lines, even when data files were missing too.
 */
#include "app/report_command.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "app/whole_file.h"
#include "records/catalogue.h"
#include "text/printable.h"

namespace misadose {

void PrintReportChoiceError(const ReportChoice& choice, std::FILE* err) {
  std::fprintf(err, "misadose: %s\n", Printable(choice.error).c_str());
  for (int k : choice.candidates) {
    // The copy gives %s the terminated string it needs.
    const std::string title(IncidentTitle(k));
    std::fprintf(err, "  %2d  %s\n", k, title.c_str());
  }
}

void PrintIncidents(std::FILE* out) {
  for (int k = 1; k <= kIncidentCount; ++k) {
    const std::string title(IncidentTitle(k));
    std::fprintf(out, "%d\t%s\n", k, title.c_str());
  }
}

int WriteReportTo(const DataFiles& files, const ReportChoice& choice, ReportFormat format,
                  const std::optional<std::string>& output, std::FILE* out, std::FILE* err) {
  std::string document;
  std::vector<DamageNote> damaged;
  const MissingFiles missing = WriteReport(files, choice, format, document, &damaged);
  if (output && *output != "-") {
    std::string why;
    if (!WriteFileWhole(*output, document, why)) {
      std::fprintf(err, "misadose: the report could not be written: %s\n", Printable(why).c_str());
      return kReportNotWritten;
    }
  } else {
    // Cleared so that a failure that sets no errno is reported as "write error" and not with a
    // stale reason.
    errno = 0;
    // fwrite may only fill the buffer; the flush brings out an error such as a full disk while it
    // can still change the status.
    const bool written = std::fwrite(document.data(), 1, document.size(), out) == document.size() &&
                         std::fflush(out) == 0 && std::ferror(out) == 0;
    if (!written) {
      const int error = errno;
      std::fprintf(err, "misadose: the report could not be written: %s\n",
                   error != 0 ? std::strerror(error) : "write error");
      return kReportNotWritten;
    }
  }
  for (std::string_view name : missing) {
    const std::string file(name);
    const std::string why = files.Unreadable(name);
    if (why.empty()) {
      std::fprintf(err, "misadose: File not found:  \"%s\" (the report says so where its topic stands)\n",
                   file.c_str());
    } else {
      std::fprintf(err, "misadose: cannot read \"%s\": %s (the report shows it as not found where its topic stands)\n",
                   file.c_str(), why.c_str());
    }
  }
  for (const DamageNote& d : damaged) {
    std::fprintf(err,
                 "misadose: %s is damaged at byte %u: %s (the report says so where its topic stands; "
                 "misadose-data check lists every finding)\n",
                 d.file.c_str(), static_cast<unsigned>(d.offset), Printable(d.what).c_str());
  }
  return missing.empty() && damaged.empty() ? kReportComplete : kReportFilesMissing;
}

}  // namespace misadose
