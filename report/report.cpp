/*
 * Turns what a user typed after --report into a finished document. One step reads the format name,
 * another settles which incidents are meant or gives an error with candidates to list. WriteReport
 * then reads those incidents and the shared topics through one pinned data set and one shelf,
 * gathers what was missing or damaged, and hands the text to the writer of the chosen format.
 */
#include "report/report.h"

#include <algorithm>

#include "records/catalogue.h"
#include "report/contents.h"
#include "report/writers.h"
#include "text/codepage437.h"
#include "text/search.h"

namespace misadose {

namespace {

// At most three digits pass, so the sum cannot overflow. The range is left to the caller: "000"
// gives 0, which ChooseReportIncidents rejects, while "1234" or " 7" is no number here and is
// searched for as title words.
std::optional<int> IncidentNumber(std::string_view named) {
  if (named.empty() || named.size() > 3 || !std::ranges::all_of(named, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int n = 0;
  for (char c : named) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

std::optional<ReportFormat> ParseReportFormat(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "text") return ReportFormat::kText;
  if (lower == "markdown") return ReportFormat::kMarkdown;
  if (lower == "html") return ReportFormat::kHtml;
  return std::nullopt;
}

ReportChoice ChooseReportIncidents(std::string_view named) {
  ReportChoice choice;
  // Returns a copy of choice, so candidates must be filled in before fail is called.
  const auto fail = [&](std::string why) {
    choice.error = std::move(why);
    return choice;
  };
  if (named.find_first_not_of(' ') == std::string_view::npos) {
    return fail("--report needs an incident: its number (1 to " + std::to_string(kIncidentCount) +
                "), words of its title, or \"all\"");
  }
  if (const std::optional<int> number = IncidentNumber(named)) {
    if (*number < 1 || *number > kIncidentCount) {
      return fail("there is no incident " + std::string(named) + ": they are numbered 1 to " +
                  std::to_string(kIncidentCount));
    }
    choice.incidents = {*number};
    return choice;
  }
  // The words typed are UTF-8; the titles, like the data, code page 437.
  const std::optional<std::string> query = cp437::FromUtf8(named);
  const std::string folded = query ? search::Fold(*query) : std::string();
  if (folded == "all") {
    choice.all = true;
    for (int k = 1; k <= kIncidentCount; ++k) choice.incidents.push_back(k);
    return choice;
  }
  // As the Find window matches: every word, in any order, by its rules
  // for short words and routes.
  const search::LineQuery words(query.value_or(std::string()));
  std::vector<int> matches;
  // Text that could not be converted, or that leaves no words to look for, skips the loop and ends
  // as "no match" with every incident as a candidate.
  for (int k = 1; query && !words.Empty() && k <= kIncidentCount; ++k) {
    if (words.Matches(search::Fold(IncidentTitle(k)))) matches.push_back(k);
  }
  if (matches.empty()) {
    for (int k = 1; k <= kIncidentCount; ++k) choice.candidates.push_back(k);
    return fail("no incident title holds \"" + std::string(named) + "\"; the incidents are:");
  }
  if (matches.size() > 1) {
    choice.candidates = matches;
    return fail("\"" + std::string(named) + "\" is in " + std::to_string(matches.size()) +
                " incident titles; name one by more of its title or by its number:");
  }
  choice.incidents = matches;
  return choice;
}

// Needs a choice without an error: the HTML and Markdown writers take the front incident when all
// is false, and a failed choice has none.
MissingFiles WriteReport(const DataFiles& folder, const ReportChoice& choice, ReportFormat format, std::string& out,
                         std::vector<DamageNote>* damaged) {
  // Every topic of the document from one data set, even one replaced while
  // the document is read.
  const PinnedFiles files(folder);
  report::ReportShelf shelf;
  report::ReportText text;
  text.all = choice.all;
  MissingFiles missing;
  // What a topic just read missed, and the damage the shelf holds for it.
  const auto note = [&](const report::TopicText& topic) {
    // Several incidents can lack the same file; its name is kept once, in the order first met.
    for (std::string_view name : topic.missing) {
      if (std::ranges::find(missing, name) == missing.end()) missing.push_back(name);
    }
    if (damaged == nullptr) return;
    for (const DamageNote& d : shelf.shelf().damage[static_cast<std::size_t>(topic.topic->MenuRow())]) {
      // Compared by its what alone, also against notes the caller's list already held.
      const bool known = std::ranges::any_of(*damaged, [&](const DamageNote& e) { return e.what == d.what; });
      if (!known) damaged->push_back(d);
    }
  };
  for (int incident : choice.incidents) {
    text.incidents.push_back(report::ReadIncident(files, incident, shelf));
    for (const report::TopicText& topic : text.incidents.back().topics) note(topic);
  }
  // Read once, however many incidents the report has.
  text.shared = report::ReadShared(files, shelf);
  for (const report::TopicText& topic : text.shared) note(topic);
  // out is not cleared here, and the HTML and Markdown writers append to it.
  switch (format) {
    case ReportFormat::kText:
      report::WriteText(text, out);
      break;
    case ReportFormat::kMarkdown:
      report::WriteMarkdown(text, out);
      break;
    case ReportFormat::kHtml:
      report::WriteHtml(text, out);
      break;
  }
  return missing;
}

}  // namespace misadose
