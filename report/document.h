// The pieces every form of a report shares: the warning at its top, the
// topics' headings and the lines that stand for a missing file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/catalogue.h"
#include "records/shelf.h"
#include "records/topic_table.h"

namespace misadose::report {

// The disclaimer page's text, line by line (UTF-8, without trailing blanks
// and without the prompt that ends the page).
std::vector<std::string> DisclaimerLines();

// Lines made into paragraphs, a paragraph ending at a blank line: the
// lines of one are joined by a blank, and a word the line end split with a
// hyphen ("experi-" "ences") is joined again.
std::vector<std::string> Paragraphs(const std::vector<std::string>& lines);

inline constexpr std::string_view kWarningHeading = "Warning";
inline constexpr std::string_view kSyntheticNote =
    "The sample data set bundled with MISADOSE is synthetic demonstration data: it is not clinical guidance, "
    "and its references are fictitious.";

// What a topic says in place of what a file would have given, as the
// notice on the screen says it: File not found:  "tox.cdx".
std::string NotFoundLine(std::string_view file);

// What a topic says of a damaged file it read, as `misadose-data check`
// says it: Damaged file:  "tox.cdf" at byte 1234: incident 6: entry count
// is not a number: 'x1 ' (what the topic shows from it may be wrong or
// missing).
std::string DamagedLine(const DamageNote& note);

// The note a report of every incident puts where an incident's case
// references and non-English references would stand.
std::string SharedTopicNote(Topic topic);

// "Incident 6 of 19".
std::string IncidentOf(int incident);

// The heading of a report of every incident: "All 19 incidents".
std::string AllIncidentsTitle();

}  // namespace misadose::report
