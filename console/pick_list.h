// The highlight of a menu or selector: which of `count` items is chosen,
// moved by the cursor keys. A menu that wraps goes from its last item to
// its first and back; one that stops holds at its ends. The screen draws
// the items; the pick list only knows which one is chosen.
#pragma once

#include <algorithm>

#include "console/keys.h"

namespace misadose {

class PickList {
 public:
  enum class Ends { kWrap, kStop };

  PickList() = default;
  // A start beyond the list is held to its last item.
  PickList(int count, int selected, Ends ends)
      : count_(std::max(count, 0)), selected_(std::clamp(selected, 0, std::max(count_ - 1, 0))), ends_(ends) {}

  int Selected() const { return selected_; }
  int Count() const { return count_; }
  bool AtFirst() const { return selected_ == 0; }
  bool AtLast() const { return selected_ >= count_ - 1; }

  // Whether the key is one that moves the highlight; if so the selection
  // has moved as far as the list allows (perhaps nowhere).
  bool Move(KeyStroke key) {
    switch (key.Code()) {
      case KeyUp:
        if (selected_ > 0) {
          --selected_;
        } else if (ends_ == Ends::kWrap) {
          selected_ = std::max(count_ - 1, 0);
        }
        return true;
      case KeyDown:
        if (selected_ < count_ - 1) {
          ++selected_;
        } else if (ends_ == Ends::kWrap) {
          selected_ = 0;
        }
        return true;
      default:
        return false;
    }
  }

 private:
  int count_ = 0;
  int selected_ = 0;
  Ends ends_ = Ends::kWrap;
};

}  // namespace misadose
