// The lists of the topic screens: lines first..last of a list seen through
// a rectangle of the screen a few rows high, moved a line at a time by the
// cursor keys and a rectangle's height at a time by PgUp and PgDn (Home and
// End go to the first and last lines), with the ▲ and ▼ marks that say
// there is more above or below.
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
  const Rect& Area() const { return area_; }
  bool MoreAbove() const { return top_ > first_; }
  bool MoreBelow() const { return bottom_ < last_; }

  // Before the first Fill: the view opens with `line` on its top row, or
  // as near it as the end of the list allows (so that the line is in view).
  void StartAt(int line) {
    top_ = std::clamp(line, first_, LastTop());
    bottom_ = std::min(last_, top_ + area_.Height() - 1);
  }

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

  // Any key that moves a list: Up, Down, PgUp, PgDn, Home or End. True when
  // the view moved (and drew what came into view); false, with nothing
  // changed, for another key or at the end the key goes to.
  template <typename Put>
  bool Scroll(Screen& screen, KeyStroke key, Put put) {
    switch (key.Code()) {
      case KeyUp: return Up(screen, put);
      case KeyDown: return Down(screen, put);
      default: return Jump(screen, key, put);
    }
  }

  // PgUp and PgDn: a rectangle's height back or on; Home and End: the first
  // lines or the last. The lines that come into view are drawn; false, with
  // nothing changed, when the view is there already or the key is none of
  // these four.
  template <typename Put>
  bool Jump(Screen& screen, KeyStroke key, Put put) {
    const int height = area_.Height();
    int top = top_;
    switch (key.Code()) {
      case KeyPgUp: top -= height; break;
      case KeyPgDn: top += height; break;
      case KeyHome: top = first_; break;
      case KeyEnd: top = LastTop(); break;
      default: return false;
    }
    top = std::clamp(top, first_, LastTop());
    if (top == top_) return false;
    const int by = top - top_;
    top_ = top;
    bottom_ = std::min(last_, top_ + height - 1);
    if (by > 0 && by < height) {
      // Lines still in view move up; those that come in are drawn below.
      screen.ScrollUp(by, area_, kAttrNormal);
      for (int line = bottom_ - by + 1; line <= bottom_; ++line) put(line, firstRow_ + (line - top_));
    } else if (by < 0 && -by < height) {
      screen.ScrollDown(-by, area_, kAttrNormal);
      for (int line = top_; line < top_ - by; ++line) put(line, firstRow_ + (line - top_));
    } else {
      screen.ScrollUp(0, area_, kAttrNormal);
      Fill(put);
    }
    return true;
  }

 private:
  Rect area_{};
  int firstRow_ = 0;
  // The top line of the view when it shows the last line.
  int LastTop() const { return std::max(first_, last_ - area_.Height() + 1); }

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
