// Everything between start-up and shutdown: the main menu, the topic menu
// and the six topic screens, until ESC in the main menu; and Find, opened
// from either menu (a letter typed there opens it with the letter in its
// query) and over the "Incident" submenu and every topic screen.
#pragma once

#include <array>

#include "console/ui.h"
#include "records/catalogue.h"
#include "records/data_files.h"
#include "records/shelf.h"
#include "topics/topics.h"

namespace misadose {

// What the loop carries from one menu to the next: where each menu reopens,
// and which topics must read their files on their next visit. Topic 1
// reads on every visit; topics 2, 3 and 4 once per choice from the main
// menu (even the same incident again) and whenever the shelf holds another
// incident's (after Find opened one); topics 5 and 6 once per run. A name
// chosen in Find counts as a choice from the main menu.
class LoopState {
 public:
  int mainMenuLine = 0;  // the class or drug used last
  int topicLine = 0;     // the topic just left, within one incident

  bool MustLoad(Topic topic, int incident) const {
    if (topic == Topic::kCases) return true;
    const std::size_t t = Index(topic);
    return !loaded_[t] || (PerIncident(topic) && heldFor_[t] != incident);
  }
  void Visited(Topic topic, int incident) {
    loaded_[Index(topic)] = true;
    heldFor_[Index(topic)] = incident;
  }
  // A choice from the main menu: the per-incident topics read afresh.
  void ChoseFromMainMenu() {
    for (Topic t : {Topic::kToxicities, Topic::kInterventions, Topic::kManagement}) loaded_[Index(t)] = false;
  }

 private:
  static std::size_t Index(Topic t) { return static_cast<std::size_t>(t); }
  static bool PerIncident(Topic t) { return t != Topic::kReferences && t != Topic::kNonEnglish; }
  std::array<bool, kTopicCount> loaded_{};
  std::array<int, kTopicCount> heldFor_{};  // the incident whose lines the shelf holds
};

// Runs the menus and topics over the shelf the program lends. Find looks
// through the data files `files` holds (none: through the names of the
// main menu alone).
void MainLoop(Ui& ui, TopicScreens& topics, TopicShelf& shelf, const DataFiles* files = nullptr);

}  // namespace misadose
