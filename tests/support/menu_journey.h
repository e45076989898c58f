// Queues the keys of a walk through the menus of the main loop, keeping
// track of the line each menu will open on: the main menu reopens on the
// class last chosen, the topic menu on the topic last left (or the first
// after a new choice).
#pragma once

#include <functional>

#include "console/headless_platform.h"

namespace misadose::testing {

class MenuJourney {
 public:
  explicit MenuJourney(HeadlessPlatform& p) : p_(p) {}

  // In the main menu: the class line on screen row classRow, then its
  // kind-th offered kind.
  MenuJourney& Incident(int classRow, int kind) {
    p_.Key(keys::kDown, (classRow - 7 - menuPos_ + 11) % 11);
    p_.Key(keys::kEnter);
    p_.Key(keys::kDown, kind - 1);
    p_.Key(keys::kEnter);
    menuPos_ = classRow - 7;
    topicPos_ = 0;
    return *this;
  }
  // In the topic menu: topic 1 to 6.
  MenuJourney& Topic(int topic) {
    p_.Key(keys::kDown, (topic - 1 - topicPos_ + 6) % 6);
    p_.Key(keys::kEnter);
    topicPos_ = topic - 1;
    return *this;
  }
  // ESC in the topic menu, back to the main menu.
  MenuJourney& Back() {
    p_.Key(keys::kEsc);
    topicPos_ = 0;
    return *this;
  }
  // ESC in the main menu.
  MenuJourney& Quit() {
    p_.Key(keys::kEsc);
    return *this;
  }
  MenuJourney& Then(std::function<void()> step) {
    p_.Then(std::move(step));
    return *this;
  }

 private:
  HeadlessPlatform& p_;
  int menuPos_ = 0;
  int topicPos_ = 0;
};

}  // namespace misadose::testing
