// The three forms of a report, each written from the same contents
// (report/contents.h) and appended to `out`.
#pragma once

#include <string>

#include "report/contents.h"

namespace misadose::report {

// Plain text in the screens' own columns: each window's lines as it
// shows them, the timelines under the scale with their legends.
void WriteText(const ReportText& report, std::string& out);

// Markdown as the common forges render it: tables for the case
// characteristics and the management menu, the screens' lines in fenced
// blocks.
void WriteMarkdown(const ReportText& report, std::string& out);

// One self-contained web page (no script, nothing fetched): headings,
// lists and tables, each timeline an inline SVG on a true time axis, and a
// print style sheet with a page for each topic.
void WriteHtml(const ReportText& report, std::string& out);

}  // namespace misadose::report
