// What a report holds: the six topics of each incident as the topic screens
// show them, read by the topics' own readers into a shelf of the report's
// own, taken as the lines each topic shows (records/shown_lines.h) and
// turned into UTF-8 text. Nothing here is formatted for
// a document yet; report/writers.h writes it as text, Markdown or HTML.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "records/data_files.h"
#include "records/record_file.h"
#include "records/shelf.h"
#include "report/bar.h"

namespace misadose::report {

// A line of the toxicity list or a therapy's first line: what the screen
// shows of it, and the timeline it carries.
struct TimedLine {
  std::string shown;  // the line as the window shows it, without trailing blanks
  std::string label;  // the part before the timeline, without trailing blanks
  std::string after;  // what the window shows after the timeline, trimmed
  Bar bar;            // the timeline's characters, read against the scale
};

// What stands at the head of a topic beside what it read: a line for each
// file it could not open, and one for each damaged file it read.
struct TopicNotices {
  MissingFiles missing;
  std::vector<std::string> damaged;  // DamagedLine of each, UTF-8
};

struct CaseItemText {
  std::string label, first, second;
};

struct CasesTopicText : TopicNotices {
  bool read = false;
  std::array<std::string, 16> lines;  // the case window's lines
  std::vector<CaseItemText> items;    // in the order of the window
  std::vector<std::string> comments;
};

struct ToxicityEntryText {
  TimedLine first;
  std::vector<std::string> more;  // its second and third lines, those not empty
};

struct ToxicitiesTopicText : TopicNotices {
  std::vector<std::string> lines;  // the whole list as the window scrolls through it
  std::vector<ToxicityEntryText> entries;
  std::string endLine;  // the list's last line; empty when nothing was listed
};

struct TherapyText {
  TimedLine first;
  std::vector<std::string> more;  // its second and third lines, as shown (blank ones too)
};

struct IndicationText {
  std::string name;
  std::vector<std::string> lines;  // the chart's lines, first to last
  std::vector<TherapyText> therapies;
};

struct InterventionsTopicText : TopicNotices {
  std::string noneReported;  // the selector's one entry when there are no indications
  std::vector<IndicationText> indications;
};

struct MeasureText {
  std::string name;
  std::string when;  // the menu line beside it; may be empty
  std::vector<std::string> text;
};

struct ManagementTopicText : TopicNotices {
  std::vector<MeasureText> measures;
};

struct ReferencesTopicText : TopicNotices {
  std::vector<std::string> lines;  // the lines the list shows
};

struct NonEnglishReferenceText {
  std::vector<std::string> citation;  // the four lines, without the blank ones at the end
  std::vector<std::string> abstract;  // none: no abstract
};

struct NonEnglishTopicText : TopicNotices {
  std::vector<std::string> intro;  // the introduction page, without its prompt
  std::vector<NonEnglishReferenceText> references;
};

struct IncidentText {
  int incident = 0;
  std::string title;
  CasesTopicText cases;
  ToxicitiesTopicText toxicities;
  InterventionsTopicText interventions;
  ManagementTopicText management;
};

// The two topics that are the same for every incident.
struct SharedText {
  ReferencesTopicText references;
  NonEnglishTopicText nonEnglish;
};

struct ReportText {
  bool all = false;  // every incident, with a table of contents
  std::vector<IncidentText> incidents;
  SharedText shared;
};

// The storage the readers fill: the report's own shelf and line blocks.
class ReportShelf {
 public:
  ReportShelf();
  TopicShelf& shelf() { return *shelf_; }
  BlockHeap& heap() { return heap_; }

 private:
  BlockHeap heap_;
  std::unique_ptr<TopicShelf> shelf_;
  LineBlocks blocks_;
};

// Reads the four topics of an incident (1 to 19) that depend on it.
IncidentText ReadIncident(const DataFiles& files, int incident, ReportShelf& shelf);
// Reads the case references and the non-English references.
SharedText ReadShared(const DataFiles& files, ReportShelf& shelf);

// Code page 437 text as UTF-8, up to its first NUL and at most `width`
// characters, without trailing blanks: what a window shows of a line.
std::string Shown(std::string_view cp437, std::size_t width = std::string_view::npos);

}  // namespace misadose::report
