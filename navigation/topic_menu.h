// The topic menu: the incident title in a box above the six kinds of
// information held about the incident. On Enter the title box moves to the
// top right, beside the program's title bar, and stays there while the
// topic screen runs.
#pragma once

#include <variant>

#include "console/pick_list.h"
#include "console/ui.h"
#include "navigation/find_keys.h"
#include "records/catalogue.h"

namespace misadose {

// A topic chosen (Enter, a click or its digit), with the title box, open
// at the top right beside the title bar: the topic runs under it, and it
// goes when the choice does.
struct TopicChosen {
  Topic topic{};
  ScopedWindow titleBox;
};

// ESC, with the title box still open where it stood, centred; it goes when
// the outcome does.
struct TopicMenuBack {
  ScopedWindow titleBox;
};

// What the topic menu returns. After a request for Find every window the
// menu opened is already gone.
using TopicMenuOutcome = std::variant<TopicChosen, FindAsked, TopicMenuBack>;

// The topic menu of one incident, which keeps its highlight from one
// showing to the next (after a topic, on the topic just left).
class TopicMenu {
 public:
  // The menu of `incident` with line `line` (0 to 5; beyond is held to the
  // last) highlighted when it first shows.
  explicit TopicMenu(int incident, int line = 0)
      : incident_(incident), pick_(kTopicCount, line, PickList::Ends::kWrap) {}

  // Shows the menu with the highlight where it was left and waits. Digits
  // 1 to 6 choose that topic, as Enter on its line would.
  TopicMenuOutcome Run(Ui& ui);

  int Incident() const { return incident_; }
  int Line() const { return pick_.Selected(); }

 private:
  int incident_;
  PickList pick_;
};

// The title box of an incident at the top right, as a topic runs under it.
ScopedWindow TopicTitleBox(Ui& ui, int incident);

}  // namespace misadose
