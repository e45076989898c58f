#include "app/main_loop.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "find/find_window.h"
#include "navigation/main_menu.h"
#include "navigation/topic_menu.h"

namespace misadose {

namespace {

class Loop {
 public:
  Loop(Ui& ui, TopicScreens& topics, TopicShelf& shelf, const DataFiles* files)
      : ui_(ui), topics_(topics), shelf_(shelf), find_(ui, files) {
    ui_.openFind = [this] { FindOver(); };
  }
  ~Loop() { ui_.openFind = nullptr; }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  void SetMenuNote(std::string note) { mainMenu_.SetNote(std::move(note)); }

  void Run() {
    for (;;) {
      const MainMenuOutcome outcome = mainMenu_.Run(ui_);
      std::optional<IncidentChoice> choice;
      if (const IncidentChoice* chosen = std::get_if<IncidentChoice>(&outcome)) {
        choice = *chosen;
      } else if (std::holds_alternative<LeftForFind>(outcome)) {
        // Chosen in Find over the "Incident" submenu.
        choice = Find(0, {}, TakeChosen());
        if (!choice) continue;
      } else if (const FindAsked* find = std::get_if<FindAsked>(&outcome)) {
        // ESC in Find comes back to the main menu as it was left.
        choice = Find(0, Typed(find->typed));
        if (!choice) continue;
      } else {
        return;
      }
      state_.ChoseFromMainMenu();
      RunIncident(*choice);
    }
  }

 private:
  static std::string Typed(std::optional<char> c) { return c ? std::string(1, *c) : std::string(); }

  // The topic menu of one incident and its topics, until ESC there.
  void RunIncident(IncidentChoice choice) {
    TopicMenu menu(choice.Incident());
    Remember(choice);
    for (;;) {
      // The title box stays while the topic runs and goes with the choice.
      TopicMenuOutcome outcome = menu.Run(ui_);
      std::optional<FindEntry> hit;
      std::optional<char> typed;
      if (const FindAsked* find = std::get_if<FindAsked>(&outcome)) {
        // ESC in Find comes back to this menu as it was left; a name
        // chosen there is a new choice of incident.
        typed = find->typed;
      } else if (std::holds_alternative<TopicMenuBack>(outcome)) {
        break;
      } else {
        TopicChosen& chosen = std::get<TopicChosen>(outcome);
        {
          const FindOffer offer(ui_);
          topics_.Show(chosen.topic, choice.Incident(), state_.MustLoad(chosen.topic, choice.Incident()), shelf_);
        }
        state_.Visited(chosen.topic, choice.Incident());
        // The topic menu reopens on the topic just left, where its
        // highlight stands.
        hit = TakeChosen();
        if (!hit) continue;
        // Chosen in Find over the topic: the topic has gone back the way
        // ESC takes it; the match opens as from Find.
        chosen.titleBox.Remove();
      }
      if (std::optional<IncidentChoice> other = Find(choice.Incident(), Typed(typed), hit)) {
        choice = *other;
        state_.ChoseFromMainMenu();
        menu = TopicMenu(choice.Incident());
        Remember(choice);
      }
    }
    // The main menu reopens on the class or drug just used.
    mainMenu_.Highlight(choice.drugClass);
  }

  // Find, opened afresh with `typed` in its query from the main menu
  // (`from` 0) or the topic menu of incident `from`, or already left with
  // `first` chosen. A line chosen opens its topic there, under the title of
  // its incident (the shared lists: of the incident Find was opened from,
  // or none), and ESC there comes back to Find as it was left. A name
  // chosen is returned; nothing after ESC in Find.
  std::optional<IncidentChoice> Find(int from, std::string_view typed, std::optional<FindEntry> first = {}) {
    if (!first) {
      find_.Clear();
      find_.TypeText(typed);
    }
    for (;;) {
      std::optional<FindEntry> hit = first ? first : find_.Run();
      first.reset();
      if (!hit) return std::nullopt;
      if (hit->IsName()) return IncidentChoice{hit->drugClass, hit->offer};
      const int incident = hit->incident > 0 ? hit->incident : from;
      {
        ScopedWindow titleBox;
        if (incident > 0) titleBox = TopicTitleBox(ui_, incident);
        const FindOffer offer(ui_);
        if (hit->kind == FindEntry::Kind::kTopic) {
          // A whole topic found by its name opens as from the topic menu.
          topics_.Show(hit->topic, incident, state_.MustLoad(hit->topic, incident), shelf_);
        } else {
          topics_.ShowAt(hit->topic, incident, state_.MustLoad(hit->topic, incident), shelf_, hit->place);
        }
      }
      state_.Visited(hit->topic, incident);
      first = TakeChosen();
    }
  }

  // Find over a screen that offers it ('/' or F3 there), opened afresh;
  // ESC gives the screen back as it was. What is chosen is kept for the
  // loop, and the screens go back the way ESC takes them until the loop
  // takes it.
  void FindOver() {
    const int offered = ui_.findOffered;
    ui_.findOffered = 0;
    find_.Clear();
    chosen_ = find_.Run();
    ui_.findOffered = offered;
    ui_.leaving = chosen_.has_value();
  }

  std::optional<FindEntry> TakeChosen() {
    ui_.leaving = false;
    std::optional<FindEntry> hit = chosen_;
    chosen_.reset();
    return hit;
  }

  // Find's list of the incidents opened in this run.
  void Remember(const IncidentChoice& choice) {
    FindEntry e;
    e.kind = FindEntry::Kind::kKind;
    e.drugClass = choice.drugClass;
    e.offer = choice.offer;
    e.incident = choice.Incident();
    find_.Opened(e);
  }

  Ui& ui_;
  TopicScreens& topics_;
  TopicShelf& shelf_;
  LoopState state_;
  MainMenu mainMenu_;
  FindWindow find_;
  std::optional<FindEntry> chosen_;  // in Find over a screen
};

}  // namespace

void MainLoop(Ui& ui, TopicScreens& topics, TopicShelf& shelf, const DataFiles* files, std::string menuNote) {
  Loop loop(ui, topics, shelf, files);
  loop.SetMenuNote(std::move(menuNote));
  loop.Run();
}

}  // namespace misadose
