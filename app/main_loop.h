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
#include "records/topic_table.h"
#include "topics/topics.h"

namespace misadose {

// What the loop carries from one visit to the next (the menus keep their
// own highlights): which topics must read their files on their next visit,
// by each topic's reload rule (records/topic_table.h): a topic read on every visit
// always reads; one read once per choice from the main menu reads again
// after each such choice (even of the same incident) and whenever the
// shelf holds another incident's (after Find opened one); one read once
// per run, only on its first visit. A name chosen in Find counts as a
// choice from the main menu.
class LoopState {
 public:
  bool MustLoad(Topic topic, int incident) const {
    const TopicDescriptor& d = Describe(topic);
    if (d.reload == TopicReload::kEveryVisit) return true;
    const std::size_t t = Row(d);
    return !loaded_[t] || (!d.Shared() && heldFor_[t] != incident);
  }
  void Visited(Topic topic, int incident) {
    const std::size_t t = Row(Describe(topic));
    loaded_[t] = true;
    heldFor_[t] = incident;
  }
  // A choice from the main menu: the topics read once per choice read afresh.
  void ChoseFromMainMenu() {
    for (const TopicDescriptor& d : TopicTable()) {
      if (d.reload == TopicReload::kEveryChoice) loaded_[Row(d)] = false;
    }
  }
  // The data set was replaced whole: whatever the shelf kept is of the old
  // one, so every topic reads again on its next visit, those read once per
  // run too.
  void SetReplaced() { loaded_.fill(false); }

 private:
  static std::size_t Row(const TopicDescriptor& d) { return static_cast<std::size_t>(d.MenuRow()); }
  std::array<bool, kTopicCount> loaded_{};
  std::array<int, kTopicCount> heldFor_{};  // the incident whose lines the shelf holds
};

// Runs the menus and topics over the shelf the program lends. Find looks
// through the data files `files` holds (none: through the names of the
// main menu alone). `menuNote` stands on the main menu's row 24 (that data
// files are damaged), or nothing. Before each topic is shown and each time
// Find opens, the loop looks whether `files` were replaced by another set
// (DataFiles::Generation): if so, every topic reads again at its next
// visit and Find builds its index again, so that the screens show one set.
void MainLoop(Ui& ui, TopicScreens& topics, TopicShelf& shelf, const DataFiles* files = nullptr,
              std::string menuNote = {});

}  // namespace misadose
