// What a report holds: every topic of each incident as the topic screens
// show it, read by the topics' own readers into a shelf of the report's
// own, taken as the lines each topic shows (records/shown_lines.h, its
// sections, labelled values and timelines) and turned into UTF-8 text laid
// out by the topic's form (TopicForm in records/topic_table.h). Nothing
// here names a topic or is formatted for a document yet; report/writers.h
// writes it as text, Markdown or HTML, topic by topic in the order of the
// topic table.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "records/data_files.h"
#include "records/record_file.h"
#include "records/shelf.h"
#include "records/timeline.h"
#include "records/topic_table.h"

namespace misadose::report {

// A line that carries a timeline: what the screen shows of it, and the
// timeline.
struct TimedLine {
  std::string shown;  // the line as the window shows it, without trailing blanks
  std::string label;  // the part before the timeline, without trailing blanks
  std::string after;  // what the window shows after the timeline, trimmed
  Timeline bar;       // the timeline's characters, read against the scale
};

struct LabelledValue {
  std::string label, first, second;
};

// A window of lines with labelled values beside them and comments under
// them.
struct WindowText {
  bool read = false;
  std::vector<std::string> lines;  // the window's lines
  std::vector<LabelledValue> items;  // in the order of the window
  std::vector<std::string> comments;
};

struct TimedEntryText {
  TimedLine first;
  std::vector<std::string> more;  // the entry's other lines: a list's those not empty, a chart's all
};

// A list of entries, each opened by a timed line, and the line it ends with.
struct TimedListText {
  std::vector<std::string> lines;  // the whole list as the window scrolls through it
  std::vector<TimedEntryText> entries;
  std::string endLine;  // the list's last line; empty when nothing was listed
};

struct ChartText {
  std::string name;
  std::vector<std::string> lines;  // the chart's lines, first to last
  std::vector<TimedEntryText> entries;
};

// Charts of timed entries, one for each of their names.
struct ChartsText {
  std::string noneReported;  // the selector's one entry when there are no charts
  std::vector<ChartText> charts;
};

struct MenuItemText {
  std::string name;
  std::string when;  // the menu line beside it; may be empty
  std::vector<std::string> text;
};

// A menu of labelled values, each with its text.
struct MenuText {
  std::vector<MenuItemText> items;
};

struct ListText {
  std::vector<std::string> lines;  // the lines the list shows
};

struct CitationText {
  std::vector<std::string> citation;  // its lines, without the blank ones at the end
  std::vector<std::string> abstract;  // none: no abstract
};

// An introduction page, then citations, each with its abstract.
struct CitationsText {
  std::vector<std::string> intro;  // the introduction page, without its prompt
  std::vector<CitationText> citations;
};

using TopicBody = std::variant<WindowText, TimedListText, ChartsText, MenuText, ListText, CitationsText>;

// What stands at the head of a topic beside what it read: a line for each
// file it could not open, and one for each damaged file it read.
struct TopicNotices {
  MissingFiles missing;
  std::vector<std::string> damaged;  // DamagedLine of each, UTF-8
};

struct TopicText : TopicNotices {
  const TopicDescriptor* topic = nullptr;
  TopicBody body;
};

struct IncidentText {
  int incident = 0;
  std::string title;
  std::vector<TopicText> topics;  // those held per incident, in the order of the topic table

  // The text of `topic`, one of those held per incident.
  const TopicText& Of(const TopicDescriptor& topic) const;
};

struct ReportText {
  bool all = false;  // every incident, with a table of contents
  std::vector<IncidentText> incidents;
  std::vector<TopicText> shared;  // those the same for every incident, in the order of the table

  // The text of the shared topic `topic`.
  const TopicText& Shared(const TopicDescriptor& topic) const;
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

// Reads the topics of an incident (1 to 19) that depend on it.
IncidentText ReadIncident(const DataFiles& files, int incident, ReportShelf& shelf);
// Reads the topics that are the same for every incident.
std::vector<TopicText> ReadShared(const DataFiles& files, ReportShelf& shelf);

}  // namespace misadose::report
