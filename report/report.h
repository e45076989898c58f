// An incident as a document: the six topics the screens show of it, read
// by the same readers (records/) into storage of the report's own, written
// as plain text, Markdown or one self-contained web page. Nothing here
// knows the screen or the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/data_files.h"
#include "records/record_file.h"
#include "records/shelf.h"

namespace misadose {

enum class ReportFormat { kText, kMarkdown, kHtml };

// "text", "markdown" or "html", in any case ("HTML"); nothing for any other
// name.
std::optional<ReportFormat> ParseReportFormat(std::string_view name);
inline constexpr std::string_view kReportFormats = "text, markdown or html";

// The incidents a report is of, from what the user named: "all"; an
// incident's number, 1 to 19; or words of its title, found as the Find
// window finds text (text/search.h: case and accents folded); they must
// stand in one title only (no title holds another).
struct ReportChoice {
  bool all = false;
  std::vector<int> incidents;  // none: `error` says why
  std::string error;           // one line, without the program's name
  std::vector<int> candidates;  // incidents the user may have meant, to list after the error
};
ReportChoice ChooseReportIncidents(std::string_view named);

// Appends the document of the chosen incidents to `out`. Returns the data
// files that could not be opened, each once, in the order the topics tried
// them; the document says so where each topic would have shown its data.
// With `damaged`, the damaged files the topics read are added to it, each
// finding once, in the order read; the document says so at each topic
// they spoil.
MissingFiles WriteReport(const DataFiles& files, const ReportChoice& choice, ReportFormat format, std::string& out,
                         std::vector<DamageNote>* damaged = nullptr);

}  // namespace misadose
