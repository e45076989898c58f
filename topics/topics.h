// The topic screens. Each draws the topic's shown lines
// (records/shown_lines.h: what its reader put on the shelf, every count
// clamped there once), in framed windows over the incident title, and
// returns on ESC with every window it opened removed. A screen reads no
// file: a visit that loads reads the topic's files first and announces
// each one that cannot be opened (VisitTopic); which visits load is the
// main loop's decision.
//
// Each screen offers `find` over it, where given ('/' and F3), and returns
// how it ended: kBack after ESC, kLeft when a match chosen in Find over it
// leads elsewhere (it has gone back the way ESC takes it, at once).
//
// Each topic can also open at one of its lines (`at`, where Find leads):
// that line is highlighted and in view, and where the topic chooses
// before it shows (an indication, a measure, a reference) that choice is
// made; everything else about the topic is as on any visit.
#pragma once

#include <optional>

#include "console/modal.h"
#include "console/ui.h"
#include "records/block_heap.h"
#include "records/catalogue.h"
#include "records/data_files.h"
#include "records/shelf.h"
#include "records/shown_lines.h"
#include "records/topic_place.h"

namespace misadose {

// Topic 1: the summary of the published cases (none read: empty windows).
Ended CasesTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt,
                 FindOver* find = nullptr);

// Topic 2: toxicities and complications with their timelines.
Ended ToxicitiesTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt,
                      FindOver* find = nullptr);

// Topic 3: therapies by indication: a selector, then each indication's
// therapy chart.
Ended InterventionsTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt,
                         FindOver* find = nullptr);

// Topic 4: the management menu and each measure's text.
Ended ManagementTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt,
                      FindOver* find = nullptr);

// Topic 5: the reference list, the same for every incident.
Ended ReferencesTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt,
                      FindOver* find = nullptr);

// Topic 6: the non-English references and their abstracts. Opened at a
// line, it goes straight to the reference, past the introduction page.
Ended NonEnglishTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt,
                      FindOver* find = nullptr);

// The screen of the topic `lines` are of, showing them.
Ended ShowTopic(Ui& ui, const TopicLines& lines, std::optional<TopicPlace> at = std::nullopt, FindOver* find = nullptr);

// One visit: with `load`, the topic's reader (records/topic_table.h) reads
// its files for `incident` onto the shelf, with heap blocks from `heap`,
// and each file it could not open is announced; then the topic's screen
// shows its lines as the shelf holds them (ShownLinesOf).
Ended VisitTopic(Ui& ui, const DataFiles& files, BlockHeap& heap, Topic topic, int incident, bool load,
                 TopicShelf& shelf, std::optional<TopicPlace> at = std::nullopt, FindOver* find = nullptr);

// How the main loop reaches the topics. The program uses ProgramTopics;
// the soak wraps it to check every visit. Each visit offers `find` over
// the topic and returns how the topic ended.
class TopicScreens {
 public:
  virtual ~TopicScreens() = default;
  virtual Ended Show(Topic topic, int incident, bool load, TopicShelf& shelf, FindOver* find = nullptr) = 0;
  // The topic opened at one of its lines. Screens that cannot open at a
  // line show the topic as Show does.
  virtual Ended ShowAt(Topic topic, int incident, bool load, TopicShelf& shelf, const TopicPlace& at,
                       FindOver* find = nullptr) {
    (void)at;
    return Show(topic, incident, load, shelf, find);
  }
};

class ProgramTopics final : public TopicScreens {
 public:
  ProgramTopics(Ui& ui, const DataFiles& files, BlockHeap& heap) : ui_(ui), files_(files), heap_(heap) {}
  Ended Show(Topic topic, int incident, bool load, TopicShelf& shelf, FindOver* find = nullptr) override;
  Ended ShowAt(Topic topic, int incident, bool load, TopicShelf& shelf, const TopicPlace& at,
               FindOver* find = nullptr) override;

 private:
  Ui& ui_;
  const DataFiles& files_;
  BlockHeap& heap_;
};

}  // namespace misadose
