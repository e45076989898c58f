// What a topic shows, line by line: each line's text as the data holds it,
// how much of it the topic's window shows, and the place (TopicPlace) the
// topic opens at to show that line highlighted. It is built from what the
// topic's reader put on the shelf, with every count the files give clamped
// to the shelf's tables here, once; Find's index and the reports read it
// (and the data tool may), so that what they hold is what the screens
// show. The texts are views of what the shelf holds (the case window's
// lines, which are built, of the model's own copy): a model stands for
// the shelf as it is until the topic is read again, and is used at once.
#pragma once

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
#include "records/topic_table.h"

namespace misadose {

// How much of a line each window shows: a toxicity line from the window's
// column 1, a therapy line from its column 0, in an interior of 78 columns.
inline constexpr int kToxicityLineShown = 77;
inline constexpr int kTherapyLineShown = 78;

struct ShownLine {
  TopicPlace place;
  std::string_view text;  // code page 437, up to its first NUL
  // The columns the window shows of it (the whole text when it is shorter).
  int shown = 80;
  // A line every incident's list ends with (the toxicity list's closing
  // lines), which tells nothing of the incident.
  bool closing = false;

  std::string_view Shown() const {
    return std::string_view(text).substr(0, std::min(text.size(), static_cast<std::size_t>(shown)));
  }
};

struct TopicLines {
  Topic topic = Topic::kCases;
  int incident = 0;       // 0 for a shared topic
  MissingFiles missing;   // what the reader could not open
  // The damage found where the reader last read the topic's files (a view
  // of the shelf's TopicShelf::damage).
  std::span<const DamageNote> damage;
  std::vector<ShownLine> lines;  // in the order the topic shows them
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
