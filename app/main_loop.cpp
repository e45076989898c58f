#include "app/main_loop.h"

#include "navigation/main_menu.h"
#include "navigation/topic_menu.h"

namespace misadose {

void MainLoop(Ui& ui, TopicScreens& topics, TopicShelf& shelf) {
  LoopState state;
  for (;;) {
    const std::optional<IncidentChoice> choice = MainMenu(ui, state.mainMenuLine);
    state.ChoseFromMainMenu();
    if (!choice) return;
    for (;;) {
      // The title box stays while the topic runs and goes with the choice.
      TopicChoice chosen = TopicMenu(ui, choice->Incident(), state.topicLine);
      if (!chosen.topic) break;
      const Topic topic = *chosen.topic;
      topics.Show(topic, choice->Incident(), state.MustLoad(topic), shelf);
      state.Visited(topic);
      // The topic menu reopens on the topic just left.
      state.topicLine = static_cast<int>(topic);
    }
    // The main menu reopens on the class or drug just used.
    state.mainMenuLine = choice->drugClass;
    state.topicLine = 0;
  }
}

}  // namespace misadose
