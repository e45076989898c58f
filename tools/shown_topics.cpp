#include "tools/shown_topics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>

#include "records/block_heap.h"
#include "records/catalogue.h"
#include "records/layout.h"
#include "records/shelf.h"
#include "records/shown_lines.h"
#include "records/time_scale.h"
#include "records/timeline.h"
#include "records/topic_table.h"
#include "text/codepage437.h"

namespace misadose::data {

namespace {

// A timed line: the text beside its timeline as its label, and its times.
// A line whose timeline characters hold other text is a plain line.
ComparedLine TimedLine(const misadose::ShownLine& line, std::string name, std::string section) {
  ComparedLine out;
  out.text = ShownUtf8(line.Shown());
  out.section = std::move(section);
  const TimedParts parts = SplitTimed(line);
  if (!parts.timeline.plain) return out;
  out.timeline = std::move(name);
  out.times = parts.timeline;
  out.label = ShownUtf8(parts.label);
  std::string after = ShownUtf8(parts.after);
  after.erase(0, after.find_first_not_of(' '));
  if (!after.empty()) out.label += "  " + after;
  return out;
}

void Add(ShownTopic& topic, std::string text, std::string section = {}) {
  ComparedLine line;
  line.text = std::move(text);
  line.section = std::move(section);
  topic.lines.push_back(std::move(line));
}

// Each line of the model under the title of its section; a timed line as
// its times; a labelled value on the line of its label, as the menu window
// sets them side by side.
ShownTopic Converted(const TopicLines& model, const TopicDescriptor& topic) {
  ShownTopic out;
  out.incident = model.incident;
  out.heading = model.incident == 0
                    ? std::string(topic.menuName) + " (the same for every incident)"
                    : "Incident " + std::to_string(model.incident) + ": " + std::string(IncidentTitle(model.incident)) +
                          " ─ " + std::string(topic.menuName);
  for (std::string_view file : model.missing) Add(out, "File not found:  \"" + std::string(file) + "\"");

  for (std::size_t i = 0; i < model.lines.size(); ++i) {
    const misadose::ShownLine& l = model.lines[i];
    if (l.valueOfPrevious) continue;
    const Section* section = l.section >= 0 ? &model.sections[static_cast<std::size_t>(l.section)] : nullptr;
    const std::string title = section ? section->Title() : std::string();
    if (l.Timed()) {
      out.lines.push_back(TimedLine(l, section ? section->TimelineName(l.item) : title, title));
      continue;
    }
    std::string text = ShownUtf8(l.Shown());
    if (i + 1 < model.lines.size() && model.lines[i + 1].valueOfPrevious) {
      const std::string value = ShownUtf8(model.lines[i + 1].Shown());
      if (!value.empty()) text += "  ─  " + value;
    }
    Add(out, text, title);
  }
  return out;
}

}  // namespace

std::string ComparedLine::Key() const { return Timed() ? label + '\x01' + TimelineTimes(times) : text; }

std::string ComparedLine::Written() const {
  if (!Timed() || times.Empty()) return text;
  return label + "  [" + TimelineTimes(times) + "]";
}

std::vector<ShownTopic> ReadShownTopics(const DataFiles& folder) {
  // Every topic from the one set that stands in the folder now.
  const PinnedFiles files(folder);
  BlockHeap heap;
  auto shelf = std::make_unique<TopicShelf>();
  LineBlocks blocks(heap, *shelf);
  std::vector<ShownTopic> out;
  for (int k = 1; k <= kIncidentCount; ++k) {
    for (const TopicDescriptor& topic : TopicsOf(TopicScope::kPerIncident)) {
      out.push_back(Converted(ReadShownLines(topic, files, k, *shelf, heap), topic));
    }
  }
  for (const TopicDescriptor& topic : SharedTopics()) {
    out.push_back(Converted(ReadShownLines(topic, files, 0, *shelf, heap), topic));
  }
  return out;
}

}  // namespace misadose::data
