#include "app/main_loop.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "find/find_window.h"
#include "navigation/main_menu.h"
#include "navigation/topic_menu.h"

namespace misadose {

namespace {

// The loop decides where each screen's answer leads. The screens it shows
// answer with values: the menus with what was chosen (or FindAsked, Back),
// the topics with how they ended. Over the "Incident" submenu and every
// topic, which it passes itself to as their FindOver, Find runs nested, so
// that ESC there gives the screen back as it was; a match chosen there is
// kept here while the screens go back (Ended::kLeft), then opened.
class Loop final : private FindOver {
 public:
  Loop(Ui& ui, TopicScreens& topics, TopicShelf& shelf, const DataFiles* files)
      : ui_(ui),
        topics_(topics),
        shelf_(shelf),
        files_(files),
        set_(files ? files->Generation() : 0),
        clockFace_(ui.clock),
        find_(ui, files) {}
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  void SetMenuNote(std::string note) { mainMenu_.SetNote(std::move(note)); }

  void Run() {
    for (;;) {
      const MainMenuOutcome outcome = mainMenu_.Run(ui_, this);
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
        FollowSet();
        const Ended ended = topics_.Show(chosen.topic, choice.Incident(),
                                         state_.MustLoad(chosen.topic, choice.Incident()), shelf_, this);
        state_.Visited(chosen.topic, choice.Incident());
        // The topic menu reopens on the topic just left, where its
        // highlight stands.
        if (ended == Ended::kBack) continue;
        hit = TakeChosen();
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
      FollowSet();
      find_.Clear();
      find_.TypeText(typed);
    }
    for (;;) {
      std::optional<FindEntry> hit = first ? first : find_.Run();
      first.reset();
      if (!hit) return std::nullopt;
      if (hit->IsName()) return IncidentChoice{hit->drugClass, hit->offer};
      const int incident = hit->incident > 0 ? hit->incident : from;
      Ended ended = Ended::kBack;
      {
        ScopedWindow titleBox;
        if (incident > 0) titleBox = TopicTitleBox(ui_, incident);
        FollowSet();
        if (hit->kind == FindEntry::Kind::kTopic) {
          // A whole topic found by its name opens as from the topic menu.
          ended = topics_.Show(hit->topic, incident, state_.MustLoad(hit->topic, incident), shelf_, this);
        } else {
          ended = topics_.ShowAt(hit->topic, incident, state_.MustLoad(hit->topic, incident), shelf_, hit->place, this);
        }
      }
      state_.Visited(hit->topic, incident);
      if (ended == Ended::kLeft) first = TakeChosen();
    }
  }

  // Find over a screen that offers it ('/' or F3 there), opened afresh;
  // ESC gives the screen back as it was. What is chosen is kept for the
  // loop while the screens go back. While Find runs, the waits show the
  // program's own clock face, not what the screen under it put in front
  // of it (a topic's damage line on row 24, which Find's window covers).
  Ended Open() override {
    FollowSet();
    find_.Clear();
    ClockFace* const screens = std::exchange(ui_.clock, clockFace_);
    chosen_ = find_.Run();
    ui_.clock = screens;
    return chosen_ ? Ended::kLeft : Ended::kBack;
  }

  std::optional<FindEntry> TakeChosen() {
    std::optional<FindEntry> hit = chosen_;
    chosen_.reset();
    return hit;
  }

  // A set that replaced the data files since the last look (a rebuild, the
  // data tool's preview after a save): what was kept of the old one is read
  // again, the topics at their next visit, Find's index at its next run.
  void FollowSet() {
    if (files_ == nullptr) return;
    files_->Refresh();
    if (files_->Generation() == set_) return;
    set_ = files_->Generation();
    state_.SetReplaced();
    find_.SetReplaced();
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
  const DataFiles* files_;
  std::uint64_t set_;           // the generation of the set the kept lines are of
  ClockFace* const clockFace_;  // the program's, as the loop started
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
