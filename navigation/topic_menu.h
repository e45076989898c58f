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
  std::optional<Topic> topic;  // nothing after ESC
  // The title box, open on return: at the top right after Enter (the topic
  // runs under it), centred after ESC. It goes when the choice does.
  ScopedWindow titleBox;
};

// Shows the topic menu of an incident with line startLine (0 to 5; beyond
// is held to the last) highlighted.
TopicChoice TopicMenu(Ui& ui, int incident, int startLine);

}  // namespace misadose
