/*
 * Turns what the topic readers leave on a shelf into UTF-8 text that no longer needs the shelf's
 * strings. Read is the centre: it reads and judges one topic, takes its shown lines, and picks by
 * the topic's form the function that builds the body. ReadIncident and ReadShared call it in table
 * order and split the topics between them by scope. Because one shelf serves reading after
 * reading, each topic is converted before the next one is read.
 */
#include "report/contents.h"

#include <algorithm>

#include "records/catalogue.h"
#include "records/shown_lines.h"
#include "report/document.h"

namespace misadose::report {

namespace {

// A timed line as far as the window shows it.
TimedLine Timed(const ShownLine& line) {
  const TimedParts parts = SplitTimed(line);
  TimedLine out;
  out.shown = ShownUtf8(line.Shown());
  out.label = ShownUtf8(parts.label);
  out.bar = parts.timeline;
  out.after = ShownUtf8(parts.after);
  // When nothing but blanks follows the timeline, the search gives npos and erase empties the
  // string.
  out.after.erase(0, out.after.find_first_not_of(' '));
  return out;
}

// The lines without the blank ones at their end.
void DropTrailingBlanks(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

// The lines of each section, in the order of the sections.
std::vector<std::vector<const ShownLine*>> BySection(const TopicLines& topic) {
  // Sized by the sections, not by the lines, so a section without lines keeps its empty place. The
  // pointers go into topic.lines, which must outlive the result.
  std::vector<std::vector<const ShownLine*>> out(topic.sections.size());
  for (const ShownLine& line : topic.lines) {
    if (line.section >= 0) out[static_cast<std::size_t>(line.section)].push_back(&line);
  }
  return out;
}

WindowText WindowOf(const TopicLines& topic) {
  WindowText out;
  // No labelled values means the window was not read; everything else then stays empty, whatever
  // lines there are.
  out.read = !topic.values.empty();
  if (!out.read) return out;
  for (const ShownLine& line : topic.lines) {
    if (line.section < 0) {
      const std::size_t at = static_cast<std::size_t>(line.place.line);
      // Lines go to their own row in the window, in whatever order they come, and skipped rows
      // stay empty. A first line at row 3 grows the list to four strings, 0 to 2 empty.
      if (out.lines.size() <= at) out.lines.resize(at + 1);
      out.lines[at] = ShownUtf8(line.Shown());
    } else {
      out.comments.push_back(ShownUtf8(line.Shown()));
    }
  }
  for (const TopicLines::Value& value : topic.values) {
    out.items.push_back({std::string(value.label), ShownUtf8(value.first), ShownUtf8(value.second)});
  }
  return out;
}

// The entries of a section's lines: each run of lines of one item that a
// timed line opens, that line and the lines after it.
void AddEntries(const std::vector<const ShownLine*>& lines, std::vector<TimedEntryText>& entries) {
  // Items 1, 1, 1, 2, 2 give the runs 0 to 2 and 3 to 4. A run holds at least one line, so the
  // loop moves on even past a run that no timed line opens, which adds no entry.
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t end = i + 1;
    while (end < lines.size() && lines[end]->item == lines[i]->item) ++end;
    if (lines[i]->Timed()) {
      TimedEntryText entry;
      entry.first = Timed(*lines[i]);
      for (std::size_t k = i + 1; k < end; ++k) entry.more.push_back(ShownUtf8(lines[k]->Shown()));
      entries.push_back(std::move(entry));
    }
    i = end;
  }
}

TimedListText TimedListOf(const TopicLines& topic) {
  TimedListText out;
  for (const ShownLine& line : topic.lines) out.lines.push_back(ShownUtf8(line.Shown()));
  // Going section by section keeps an item number that recurs in the next section from joining two
  // entries into one.
  for (const std::vector<const ShownLine*>& lines : BySection(topic)) AddEntries(lines, out.entries);
  // The strings in out.lines match topic.lines one for one, so the last of each is the same line.
  // A closing line standing alone does not count as the end of a list.
  if (topic.lines.size() >= 2 && topic.lines.back().closing) out.endLine = out.lines.back();
  return out;
}

// Each section a chart: its first line names it, the chart's lines follow.
ChartsText ChartsOf(const TopicLines& topic, const MissingFiles& missing) {
  ChartsText out;
  for (const std::vector<const ShownLine*>& lines : BySection(topic)) {
    ChartText chart;
    if (!lines.empty()) chart.name = ShownUtf8(lines.front()->Shown());
    // An empty section has no name line to skip; stepping one past its end would be undefined.
    const std::vector<const ShownLine*> rest(lines.begin() + (lines.empty() ? 0 : 1), lines.end());
    for (const ShownLine* line : rest) chart.lines.push_back(ShownUtf8(line->Shown()));
    AddEntries(rest, chart.entries);
    out.charts.push_back(std::move(chart));
  }
  // Without charts, the page's first line is taken only if all files were opened: a missing file
  // is no ground for saying that none were reported.
  if (out.charts.empty() && missing.empty() && !topic.page.empty()) out.noneReported = ShownUtf8(topic.page[0]);
  return out;
}

MenuText MenuOf(const TopicLines& topic) {
  MenuText out;
  for (const ShownLine& line : topic.lines) {
    if (line.section < 0) continue;
    const Section& section = topic.sections[static_cast<std::size_t>(line.section)];
    if (section.kind == Section::Kind::kMenu) {
      // A value line belongs to the item made just before it, so the order of the lines matters
      // here; one that comes before any item is dropped.
      if (!line.valueOfPrevious) {
        out.items.push_back(MenuItemText{ShownUtf8(line.Shown()), {}, {}});
      } else if (!out.items.empty()) {
        out.items.back().when = ShownUtf8(line.Shown());
      }
    } else {
      // Section numbers count from 1: number 3 adds to items[2]. The menu's lines must come before
      // the texts, since text for an item not yet made is dropped.
      const std::size_t item = static_cast<std::size_t>(section.number - 1);
      if (item < out.items.size()) out.items[item].text.push_back(ShownUtf8(line.Shown()));
    }
  }
  return out;
}

ListText ListOf(const TopicLines& topic) {
  ListText out;
  for (const ShownLine& line : topic.lines) out.lines.push_back(ShownUtf8(line.Shown()));
  return out;
}

CitationsText CitationsOf(const TopicLines& topic, const MissingFiles& missing) {
  CitationsText out;
  if (!missing.empty()) return out;
  // The page ends with a blank line and its prompt.
  for (std::size_t i = 0; i + 2 < topic.page.size(); ++i) out.intro.push_back(ShownUtf8(topic.page[i]));
  // A page of five lines has given its first three by now, and one of two lines or fewer none;
  // blanks above the prompt's own blank line go here.
  DropTrailingBlanks(out.intro);
  // A citation's section, then its abstract's, under one number.
  for (const Section& section : topic.sections) {
    // Sections numbered 1, 1, 2 give sizes 1, 1, 2; the max keeps a lower number from shrinking
    // the list. All growth is done before the loop below takes references into it.
    out.citations.resize(std::max(out.citations.size(), static_cast<std::size_t>(section.number)));
  }
  for (const ShownLine& line : topic.lines) {
    if (line.section < 0) continue;
    const Section& section = topic.sections[static_cast<std::size_t>(line.section)];
    CitationText& citation = out.citations.at(static_cast<std::size_t>(section.number - 1));
    (section.kind == Section::Kind::kAbstract ? citation.abstract : citation.citation).push_back(ShownUtf8(line.Shown()));
  }
  // The abstracts keep their closing blank lines; only the citations are trimmed.
  for (CitationText& citation : out.citations) DropTrailingBlanks(citation.citation);
  return out;
}

// Read as a visit reads: the files judged too, for what the topic says
// of a damaged one.
TopicText Read(const TopicDescriptor& topic, const DataFiles& files, int incident, ReportShelf& shelf) {
  MissingFiles missing = ReadTopic(topic, files, incident, shelf.shelf(), shelf.heap());
  const TopicLines lines = ShownLinesOf(topic.id, incident, shelf.shelf(), std::move(missing));
  TopicText out;
  // Keeps the address, so `topic` must be the table's own row; a copy from TopicsOf would leave
  // this dangling once destroyed.
  out.topic = &topic;
  out.missing = lines.missing;
  for (const DamageNote& note : lines.damage) out.damaged.push_back(DamagedLine(note));
  switch (topic.form) {
    case TopicForm::kWindow:
      out.body = WindowOf(lines);
      break;
    case TopicForm::kTimedList:
      out.body = TimedListOf(lines);
      break;
    case TopicForm::kCharts:
      // Takes out.missing because the local `missing` was moved from above.
      out.body = ChartsOf(lines, out.missing);
      break;
    case TopicForm::kMenu:
      out.body = MenuOf(lines);
      break;
    case TopicForm::kList:
      out.body = ListOf(lines);
      break;
    case TopicForm::kCitations:
      out.body = CitationsOf(lines, out.missing);
      break;
  }
  return out;
}

}  // namespace

namespace {

// The text of `topic` among `read`; at() throws for a topic not read.
const TopicText& Find(const std::vector<TopicText>& read, const TopicDescriptor& topic) {
  // Matches by id, not by address, so a copied descriptor finds its text too. With no match the
  // index equals the size, which at() refuses.
  const auto at = std::find_if(read.begin(), read.end(), [&](const TopicText& t) { return t.topic->id == topic.id; });
  return read.at(static_cast<std::size_t>(at - read.begin()));
}

}  // namespace

const TopicText& IncidentText::Of(const TopicDescriptor& topic) const { return Find(topics, topic); }
const TopicText& ReportText::Shared(const TopicDescriptor& topic) const { return Find(shared, topic); }

// The members are built in the order heap, shelf, blocks, and destroyed in reverse, so blocks_
// does not outlive what it was given.
ReportShelf::ReportShelf() : shelf_(std::make_unique<TopicShelf>()), blocks_(heap_, *shelf_) {}

IncidentText ReadIncident(const DataFiles& files, int incident, ReportShelf& shelf) {
  IncidentText out;
  out.incident = incident;
  out.title = std::string(IncidentTitle(incident));
  for (const TopicDescriptor& topic : TopicTable()) {
    if (!topic.Shared()) out.topics.push_back(Read(topic, files, incident, shelf));
  }
  return out;
}

std::vector<TopicText> ReadShared(const DataFiles& files, ReportShelf& shelf) {
  std::vector<TopicText> out;
  for (const TopicDescriptor& topic : TopicTable()) {
    // A shared topic has one part for all, so 0 stands in place of an incident.
    if (topic.Shared()) out.push_back(Read(topic, files, 0, shelf));
  }
  return out;
}

}  // namespace misadose::report
