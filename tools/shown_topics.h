// What the program shows of a data set, topic by topic and line by line:
// the shown-lines model of each topic (records/shown_lines.h, read by the
// screens' own readers through the topic table) flattened with no
// knowledge of any topic: UTF-8 lines, each under the title of its section
// and, for a line that carries a timeline, with its times read back from
// the scale; a labelled value on the line of its label. This is what two data
// sets are compared by: bytes the readers never read, such as the padding
// past a count, are not in it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/data_files.h"
#include "records/timeline.h"

namespace misadose::data {

// A line as a comparison takes it: the shown-lines model's line flattened
// to UTF-8 under the title of its section.
struct ComparedLine {
  std::string text;     // as its window shows it, UTF-8, without trailing blanks
  std::string section;  // what it belongs to: "toxicity 3", "indication 2: NAME", "reference 12"; may be empty
  // A line that carries a timeline: its name ("toxicity 3", "indication 2
  // therapy 1"), the text beside the timeline, and its times.
  std::string timeline;
  std::string label;
  Timeline times;  // read by ReadTimeline; its times are ColumnTime of its columns
  bool Timed() const { return !timeline.empty(); }
  // What a comparison looks at: the text, or for a line with a timeline the
  // text beside it and its times.
  std::string Key() const;
  // The line as a comparison writes it: a timeline as its times.
  std::string Written() const;
};

struct ShownTopic {
  int incident = 0;     // 1 to 19; 0 for the two topics every incident shares
  std::string heading;  // "Incident 6: nitrogen mustard IV overdose ─ Reported toxicities and complications"
  std::vector<ComparedLine> lines;
};

// The four topics of each incident in the topic menu's order, incident by
// incident, then the case references and the non-English references.
std::vector<ShownTopic> ReadShownTopics(const DataFiles& files);

}  // namespace misadose::data
