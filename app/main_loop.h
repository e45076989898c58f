// Everything between start-up and shutdown: the main menu, the topic menu
// and the six topic screens, until ESC in the main menu.
#pragma once

#include <array>

#include "console/ui.h"
#include "records/catalogue.h"
#include "records/shelf.h"
#include "topics/topics.h"

namespace misadose {

// What the loop carries from one menu to the next: where each menu reopens,
// and which topics must read their files on their next visit. Topic 1
// reads on every visit; topics 2, 3 and 4 once per choice from the main
// menu (even the same incident again); topics 5 and 6 once per run.
class LoopState {
 public:
  int mainMenuLine = 0;  // the class or drug used last
  int topicLine = 0;     // the topic just left, within one incident

  bool MustLoad(Topic topic) const { return topic == Topic::kCases || !loaded_[Index(topic)]; }
  void Visited(Topic topic) { loaded_[Index(topic)] = true; }
  // A choice from the main menu: the per-incident topics read afresh.
  void ChoseFromMainMenu() {
    for (Topic t : {Topic::kToxicities, Topic::kInterventions, Topic::kManagement}) loaded_[Index(t)] = false;
  }

 private:
  static std::size_t Index(Topic t) { return static_cast<std::size_t>(t); }
  std::array<bool, kTopicCount> loaded_{};
};

// Runs the menus and topics over the shelf the program lends.
void MainLoop(Ui& ui, TopicScreens& topics, TopicShelf& shelf);

}  // namespace misadose
