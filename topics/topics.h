// The topic screens. Each draws the topic's shown lines
// (records/shown_lines.h: what its reader put on the shelf, every count
// clamped there once), in framed windows over the incident title, and
// returns on ESC with every window it opened removed. A screen reads no
// file: a visit that loads reads the topic's files first and announces
// each one that cannot be opened (VisitTopic); which visits load is the
// main loop's decision.
//
// Each topic can also open at one of its lines (`at`, where Find leads):
// that line is highlighted and in view, and where the topic chooses
// before it shows (an indication, a measure, a reference) that choice is
// made; everything else about the topic is as on any visit.
#pragma once

#include <optional>

#include "console/ui.h"
#include "records/block_heap.h"
#include "records/catalogue.h"
#include "records/data_files.h"
#include "records/shelf.h"
#include "records/shown_lines.h"
#include "records/topic_place.h"

namespace misadose {

// Topic 1: the summary of the published cases (none read: empty windows).
void CasesTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt);

// Topic 2: toxicities and complications with their timelines.
void ToxicitiesTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt);

// Topic 3: therapies by indication: a selector, then each indication's
// therapy chart.
void InterventionsTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt);

// Topic 4: the management menu and each measure's text.
void ManagementTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt);

// Topic 5: the reference list, the same for every incident.
void ReferencesTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt);

// Topic 6: the non-English references and their abstracts. Opened at a
// line, it goes straight to the reference, past the introduction page.
void NonEnglishTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at = std::nullopt);

// The screen of the topic `lines` are of, showing them.
void ShowTopic(Ui& ui, const TopicLines& lines, std::optional<TopicPlace> at = std::nullopt);

// One visit: with `load`, the topic's reader (records/topic_table.h) reads
// its files for `incident` onto the shelf, with heap blocks from `heap`,
// and each file it could not open is announced; then the topic's screen
// shows its lines as the shelf holds them (ShownLinesOf).
void VisitTopic(Ui& ui, const DataFiles& files, BlockHeap& heap, Topic topic, int incident, bool load,
                TopicShelf& shelf, std::optional<TopicPlace> at = std::nullopt);

// How the main loop reaches the topics. The program uses ProgramTopics;
// the soak wraps it to check every visit.
class TopicScreens {
 public:
  virtual ~TopicScreens() = default;
  virtual void Show(Topic topic, int incident, bool load, TopicShelf& shelf) = 0;
  // The topic opened at one of its lines. Screens that cannot open at a
  // line show the topic as Show does.
  virtual void ShowAt(Topic topic, int incident, bool load, TopicShelf& shelf, const TopicPlace& at) {
    (void)at;
    Show(topic, incident, load, shelf);
  }
};

class ProgramTopics final : public TopicScreens {
 public:
  ProgramTopics(Ui& ui, const DataFiles& files, BlockHeap& heap) : ui_(ui), files_(files), heap_(heap) {}
  void Show(Topic topic, int incident, bool load, TopicShelf& shelf) override;
  void ShowAt(Topic topic, int incident, bool load, TopicShelf& shelf, const TopicPlace& at) override;

 private:
  Ui& ui_;
  const DataFiles& files_;
  BlockHeap& heap_;
};

}  // namespace misadose
