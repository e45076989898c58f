// The outline of a topic: what it shows, line by line, and how those
// lines fall into its sections. Each line has its text as the data holds
// it, how much of it the topic's window shows, the place (TopicPlace) the
// topic opens at to show that line highlighted, its section (a toxicity
// entry, an indication's chart, the management menu, a measure's text, a
// reference and its abstract, the comments), its item in the section,
// where its timeline starts if it carries one (records/timeline.h reads
// it), and whether it is the value of the line before it. The topic's
// labelled values (the case items) stand beside its lines. It is built
// from what the topic's reader put on the shelf, once per visit, with
// every count the files give clamped to the shelf's tables here, once; the
// screens draw it, Find's index holds it, the reports write it and the data
// tool compares it, so that what they hold is what the screens show. The
// texts are views of what the shelf holds (the case window's lines, which
// are built, of the model's own copy): a model stands for the shelf as it
// is until the topic is read again, and is used at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/catalogue.h"
#include "records/record_file.h"
#include "records/shelf.h"
#include "records/topic_place.h"
#include "records/timeline.h"
#include "records/topic_table.h"

namespace misadose {

// How much of a line each window shows: a toxicity line from the window's
// column 1, a therapy line from its column 0, in an interior of 78 columns.
inline constexpr int kToxicityLineShown = 77;
inline constexpr int kTherapyLineShown = 78;

// A part of a topic that lines fall into: a toxicity entry, an indication
// with its chart, the management menu, a measure's text, a non-English
// reference or its abstract, the case comments.
struct Section {
  enum class Kind { kComments, kToxicity, kIndication, kMenu, kMeasure, kReference, kAbstract };
  Kind kind = Kind::kComments;
  int number = 0;         // from 1 (0 where there is only one)
  std::string_view name;  // code page 437: the indication's or the measure's name
  bool named = false;     // whether it has a name (which may be blank)

  // What a comparison calls it, UTF-8: "toxicity 3", "indication 2: NAME",
  // "menu", "measure 1: NAME", "reference 12", "reference 4 abstract",
  // "comments".
  std::string Title() const;
  // The name of the timeline of its `item`th timed line: "toxicity 3",
  // "indication 2 therapy 1".
  std::string TimelineName(int item) const;
};

struct ShownLine {
  TopicPlace place;
  std::string_view text;  // code page 437, up to its first NUL
  // The fields below are small, so that a line takes 40 bytes: a topic has
  // up to a few thousand.
  // The columns the window shows of it (the whole text when it is shorter).
  std::int16_t shown = 80;
  // A line every incident's list ends with (the toxicity list's closing
  // lines), which tells nothing of the incident.
  bool closing = false;
  // The value of the line before it, which labels it (the management
  // menu's "when to consider" beside its measure).
  bool valueOfPrevious = false;
  std::int16_t section = -1;  // its place in TopicLines::sections; -1: in none
  // The entry of its section it belongs to, from 1 (a therapy of an
  // indication's chart, at most 125); 0: the section's own lines.
  std::int8_t item = 0;
  // Where its timeline starts (its characters from there are drawn under
  // the time scale); -1: it carries none.
  std::int8_t timelineAt = -1;

  bool Timed() const { return timelineAt >= 0; }

  std::string_view Shown() const {
    return std::string_view(text).substr(0, std::min(text.size(), static_cast<std::size_t>(shown)));
  }
};

// A timed line as its window shows it, taken apart at its timeline.
struct TimedParts {
  std::string_view label;  // before the timeline
  std::string_view bar;    // the timeline's characters, at most the scale's 45
  std::string_view after;  // what the window shows after it
  Timeline timeline;       // the bar read (ReadTimeline)
};
TimedParts SplitTimed(const ShownLine& line);

// Code page 437 up to its first NUL and at most `width` characters,
// without trailing blanks, as UTF-8: what a window shows of a text.
std::string ShownUtf8(std::string_view cp437, std::size_t width = std::string_view::npos);

struct TopicLines {
  Topic topic = Topic::kCases;
  int incident = 0;       // 0 for a shared topic
  MissingFiles missing;   // what the reader could not open
  // The damage found where the reader last read the topic's files (a view
  // of the shelf's TopicShelf::damage).
  std::span<const DamageNote> damage;
  std::vector<ShownLine> lines;  // in the order the topic shows them
  std::vector<Section> sections;  // in the order their lines come
  // Labelled values the topic shows beside its lines (the case window's
  // items: a label and a value of one or two lines), code page 437.
  struct Value {
    std::string_view label, first, second;
  };
  std::vector<Value> values;
  // Texts a window shows that are no line of the topic, row by row: the
  // non-English introduction page; for interventions without one
  // indication, what the selector shows instead (the file's word for
  // none, or nothing).
  std::vector<std::string_view> page;
  // The texts built for the model rather than read (the case window's
  // lines), which `lines` views; shared by copies, kept by moves.
  std::shared_ptr<const void> built;

  // The lines of one part of the topic (those in `in` with that `part`),
  // which stand together, in order.
  std::span<const ShownLine> Part(TopicPlace::In in, int part = 0) const;
};

// The lines of one topic from its part of the shelf, for a shared topic or
// incident 0 (ShownLinesOf below takes each from the shelf).
TopicLines ShownLinesOf(const std::optional<CaseRecord>& record);
TopicLines ShownLinesOf(const ToxicityList& list);
TopicLines ShownLinesOf(const InterventionTable& table);
TopicLines ShownLinesOf(const ManagementTable& table);
TopicLines ShownLinesOf(const ReferenceList& list);
TopicLines ShownLinesOf(const NonEnglishList& list);

// The lines of `topic` for `incident` (0 for a shared topic) as the shelf
// holds them after the topic's reader ran and missed `missing`: what the
// topic's screen shows, which after a missing file is what the reader left
// (nothing, or the blank lines of a list never read).
TopicLines ShownLinesOf(Topic topic, int incident, const TopicShelf& shelf, MissingFiles missing = {});

// Reads the topic onto the shelf with its reader, then takes its lines.
TopicLines ReadShownLines(const TopicDescriptor& topic, const DataFiles& files, int incident, TopicShelf& shelf,
                          BlockHeap& heap);

}  // namespace misadose
