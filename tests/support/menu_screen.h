// What the menus' tests share: a Ui over a headless platform with the
// status line running and the program's shaded background under
// everything, and small builders for the expected picture.
#pragma once

#include <algorithm>
#include <string>

#include "console/headless_platform.h"
#include "console/ui.h"
#include "frontmatter/status_line.h"
#include "tests/support/text.h"

namespace misadose::testing {

// The top edge of a framed window of `interior` columns with a centred
// title, corners included.
inline std::string TitledEdge(const std::string& title, int interior) {
  int left = (interior - static_cast<int>(title.size())) / 2;
  return "╔" + Repeat("═", left) + title + Repeat("═", interior - left - static_cast<int>(title.size())) + "╗";
}

// True if two screens agree everywhere but on row 0, which the status line
// rewrites.
inline bool SameBelowStatusLine(const ScreenCells& a, const ScreenCells& b) {
  return std::equal(a.begin() + kCols, a.end(), b.begin() + kCols);
}

class MenuScreen {
 public:
  MenuScreen() {
    ui.windows.OpenWindow(Rect{0, 0, 24, 79}, false, "");
    for (int r = 1; r <= 23; ++r) ui.screen.PutString(std::string(80, static_cast<char>(0xB1)), r, 0, kAttrNormal);
  }
  HeadlessPlatform p;
  Ui ui{p};
  StatusLine status{ui};
};

}  // namespace misadose::testing
