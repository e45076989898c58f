// The six topic screens. Each shows what its reader (records/) read into
// the shelf, in framed windows over the incident title, and returns on ESC
// with every window it opened removed. Called with `load`, a topic first
// reads its files, announcing each one that cannot be opened; otherwise it
// shows what the shelf kept from its last loading visit. Which visits load
// is the main loop's decision.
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
#include "records/topic_place.h"

namespace misadose {

// Topic 1: the summary of the published cases; "cases.cdf" is read on
// every visit.
void CasesTopic(Ui& ui, const DataFiles& files, int incident, std::optional<TopicPlace> at = std::nullopt);

// Topic 2: toxicities and complications with their timelines.
void ToxicitiesTopic(Ui& ui, const DataFiles& files, int incident, bool load, ToxicityList& list,
                     std::optional<TopicPlace> at = std::nullopt);

// Topic 3: therapies by indication: a selector, then each indication's
// therapy chart.
void InterventionsTopic(Ui& ui, const DataFiles& files, int incident, bool load, InterventionTable& table,
                        std::optional<TopicPlace> at = std::nullopt);

// Topic 4: the management menu and each measure's text.
void ManagementTopic(Ui& ui, const DataFiles& files, int incident, bool load, ManagementTable& table,
                     std::optional<TopicPlace> at = std::nullopt);

// Topic 5: the reference list, the same for every incident.
void ReferencesTopic(Ui& ui, const DataFiles& files, bool load, ReferenceList& list,
                     std::optional<TopicPlace> at = std::nullopt);

// Topic 6: the non-English references and their abstracts, whose line
// blocks come from `heap`. Opened at a line, it goes straight to the
// reference, past the introduction page.
void NonEnglishTopic(Ui& ui, const DataFiles& files, BlockHeap& heap, bool load, NonEnglishList& list,
                     std::optional<TopicPlace> at = std::nullopt);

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
  void Open(Topic topic, int incident, bool load, TopicShelf& shelf, std::optional<TopicPlace> at);

  Ui& ui_;
  const DataFiles& files_;
  BlockHeap& heap_;
};

}  // namespace misadose
