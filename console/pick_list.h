// The highlight of a menu or selector: which of `count` items is chosen,
// moved by the cursor keys. A menu that wraps goes from its last item to
// its first and back on Up and Down; one that stops holds at its ends.
// PgUp and PgDn move a page of items, Home and End to the first and last;
// they stop at the ends in either kind of menu (a page that wrapped would
// land anywhere). The screen draws the items; the pick list only knows
// which one is chosen.
#pragma once

#include <algorithm>

#include "console/keys.h"

namespace misadose {

class PickList {
 public:
  enum class Ends { kWrap, kStop };

  PickList() = default;
  // A start beyond the list is held to its last item. `page`: the items
  // PgUp and PgDn move, the number the menu shows at once; 0, the whole
  // list (a menu that shows every item).
  PickList(int count, int selected, Ends ends, int page = 0)
      : count_(std::max(count, 0)),
        selected_(std::clamp(selected, 0, std::max(count_ - 1, 0))),
        ends_(ends),
        page_(page > 0 ? page : std::max(count_, 1)) {}

  int Selected() const { return selected_; }
  int Count() const { return count_; }
  int Page() const { return page_; }
  bool AtFirst() const { return selected_ == 0; }
  bool AtLast() const { return selected_ >= count_ - 1; }

  // Whether the key is one that moves the highlight; if so the selection
  // has moved as far as the list allows (perhaps nowhere).
  bool Move(KeyStroke key) {
    const int last = std::max(count_ - 1, 0);
    switch (key.Code()) {
      case KeyUp:
        if (selected_ > 0) {
          --selected_;
        } else if (ends_ == Ends::kWrap) {
          selected_ = last;
        }
        return true;
      case KeyDown:
        if (selected_ < count_ - 1) {
          ++selected_;
        } else if (ends_ == Ends::kWrap) {
          selected_ = 0;
        }
        return true;
      case KeyPgUp:
        selected_ = std::max(selected_ - page_, 0);
        return true;
      case KeyPgDn:
        selected_ = std::min(selected_ + page_, last);
        return true;
      case KeyHome:
        selected_ = 0;
        return true;
      case KeyEnd:
        selected_ = last;
        return true;
      default:
        return false;
    }
  }

  // Chooses item i (a click on it); false, with nothing changed, for an
  // item the list does not have.
  bool Select(int i) {
    if (i < 0 || i >= count_) return false;
    selected_ = i;
    return true;
  }

 private:
  int count_ = 0;
  int selected_ = 0;
  Ends ends_ = Ends::kWrap;
  int page_ = 1;
};

}  // namespace misadose
