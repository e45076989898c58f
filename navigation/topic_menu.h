// The topic menu: the incident title in a box above the six kinds of
// information held about the incident. On Enter the title box moves to the
// top right, beside the program's title bar, and stays there while the
// topic screen runs.
#pragma once

#include <optional>

#include "console/ui.h"
#include "records/catalogue.h"

namespace misadose {

struct TopicChoice {
  std::optional<Topic> topic;  // nothing after ESC or a request for Find
  // The title box, open on return: at the top right after Enter (the topic
  // runs under it), centred after ESC. It goes when the choice does. After
  // a request for Find it is already gone.
  ScopedWindow titleBox;
  bool find = false;  // '/', F3 or a letter: the user asked for Find
  std::optional<char> typed;  // the letter that asked for it
  int line = 0;       // the line highlighted when the menu returned
};

// Shows the topic menu of an incident with line startLine (0 to 5; beyond
// is held to the last) highlighted. Digits 1 to 6 choose that topic, as
// Enter on its line would.
TopicChoice TopicMenu(Ui& ui, int incident, int startLine);

// The title box of an incident at the top right, as a topic runs under it.
ScopedWindow TopicTitleBox(Ui& ui, int incident);

}  // namespace misadose
