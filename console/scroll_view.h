// The lists of the topic screens: lines first..last of a list seen through
// a rectangle of the screen a few rows high, moved a line at a time by the
// cursor keys, with the ▲ and ▼ marks that say there is more above or below.
#pragma once

#include <algorithm>
#include <string_view>

#include "console/screen.h"
#include "console/ui.h"
#include "text/codepage437.h"

namespace misadose {

class ScrollView {
 public:
  ScrollView() = default;
  // `area`: the rectangle in screen coordinates; `firstRow`: the window row
  // of its top row. The view opens on the first lines (none of an empty
  // list, last < first).
  ScrollView(const Rect& area, int firstRow, int first, int last)
      : area_(area),
        firstRow_(firstRow),
        first_(first),
        last_(last),
        top_(first),
        bottom_(std::min(last, first + area.Height() - 1)) {}

  int Top() const { return top_; }
  int Bottom() const { return bottom_; }
  bool MoreAbove() const { return top_ > first_; }
  bool MoreBelow() const { return bottom_ < last_; }

  // Draws the lines in view, put(line, window row) each.
  template <typename Put>
  void Fill(Put put) const {
    for (int line = top_; line <= bottom_; ++line) put(line, firstRow_ + (line - top_));
  }

  // One line back: the area moves down a row and the line that comes into
  // view is drawn on its top row. False, with nothing changed, at the start.
  template <typename Put>
  bool Up(Screen& screen, Put put) {
    if (!MoreAbove()) return false;
    screen.ScrollDown(1, area_, kAttrNormal);
    --top_;
    --bottom_;
    put(top_, firstRow_);
    return true;
  }

  // One line on: the area moves up a row and the line that comes into view
  // is drawn on its bottom row. False, with nothing changed, at the end.
  template <typename Put>
  bool Down(Screen& screen, Put put) {
    if (!MoreBelow()) return false;
    screen.ScrollUp(1, area_, kAttrNormal);
    ++top_;
    ++bottom_;
    put(bottom_, firstRow_ + area_.Height() - 1);
    return true;
  }

 private:
  Rect area_{};
  int firstRow_ = 0;
  int first_ = 0, last_ = -1;
  int top_ = 0, bottom_ = -1;
};

// The marks of a list on one window row: a bright ▲ at upCol while there is
// more above and a bright ▼ at downCol while there is more below; `blank`
// where there is not.
inline void DrawScrollMarks(Screen& screen, int row, int upCol, int downCol, bool above, bool below,
                            std::string_view blank = "  ") {
  static constexpr auto kUp = "▲"_cp;
  static constexpr auto kDown = "▼"_cp;
  screen.PutString(above ? kUp.view() : blank, row, upCol, above ? kAttrBright : kAttrNormal);
  screen.PutString(below ? kDown.view() : blank, row, downCol, below ? kAttrBright : kAttrNormal);
}

}  // namespace misadose
