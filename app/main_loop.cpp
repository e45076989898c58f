#include "app/main_loop.h"

#include <optional>

#include "find/find_window.h"
#include "navigation/main_menu.h"
#include "navigation/topic_menu.h"

namespace misadose {

namespace {

class Loop {
 public:
  Loop(Ui& ui, TopicScreens& topics, TopicShelf& shelf, const DataFiles* files)
      : ui_(ui), topics_(topics), shelf_(shelf), find_(ui, files) {}

  void Run() {
    for (;;) {
      const MainMenuResult menu = MainMenu(ui_, state_.mainMenuLine);
      std::optional<IncidentChoice> choice = menu.choice;
      if (menu.find) {
        // ESC in Find comes back to the main menu as it was left.
        state_.mainMenuLine = menu.line;
        choice = Find(0);
        if (!choice) continue;
      } else if (!choice) {
        return;
      }
      state_.ChoseFromMainMenu();
      RunIncident(*choice);
    }
  }

 private:
  // The topic menu of one incident and its topics, until ESC there.
  void RunIncident(IncidentChoice choice) {
    state_.topicLine = 0;
    for (;;) {
      // The title box stays while the topic runs and goes with the choice.
      TopicChoice chosen = TopicMenu(ui_, choice.Incident(), state_.topicLine);
      if (chosen.find) {
        // ESC in Find comes back to this menu as it was left; a name
        // chosen there is a new choice of incident.
        state_.topicLine = chosen.line;
        if (std::optional<IncidentChoice> other = Find(choice.Incident())) {
          choice = *other;
          state_.ChoseFromMainMenu();
          state_.topicLine = 0;
        }
        continue;
      }
      if (!chosen.topic) break;
      const Topic topic = *chosen.topic;
      topics_.Show(topic, choice.Incident(), state_.MustLoad(topic, choice.Incident()), shelf_);
      state_.Visited(topic, choice.Incident());
      // The topic menu reopens on the topic just left.
      state_.topicLine = Describe(topic).MenuRow();
    }
    // The main menu reopens on the class or drug just used.
    state_.mainMenuLine = choice.drugClass;
    state_.topicLine = 0;
  }

  // Find, opened afresh from the main menu (`from` 0) or the topic menu of
  // incident `from`. A line chosen opens its topic there, under the title
  // of its incident (the shared lists: of the incident Find was opened
  // from, or none), and ESC there comes back to Find as it was left. A
  // name chosen is returned; nothing after ESC in Find.
  std::optional<IncidentChoice> Find(int from) {
    find_.Clear();
    for (;;) {
      const std::optional<FindEntry> hit = find_.Run();
      if (!hit) return std::nullopt;
      if (hit->IsName()) return IncidentChoice{hit->drugClass, hit->offer};
      const int incident = hit->incident > 0 ? hit->incident : from;
      ScopedWindow titleBox;
      if (incident > 0) titleBox = TopicTitleBox(ui_, incident);
      topics_.ShowAt(hit->topic, incident, state_.MustLoad(hit->topic, incident), shelf_, hit->place);
      state_.Visited(hit->topic, incident);
    }
  }

  Ui& ui_;
  TopicScreens& topics_;
  TopicShelf& shelf_;
  LoopState state_;
  FindWindow find_;
};

}  // namespace

void MainLoop(Ui& ui, TopicScreens& topics, TopicShelf& shelf, const DataFiles* files) {
  Loop(ui, topics, shelf, files).Run();
}

}  // namespace misadose
