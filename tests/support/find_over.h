// Find over a screen as a test stands it in: each Open draws a window of
// its own over the screen (so that a screen given back is seen to be
// given back), notes what was under it, and answers as the test says.
#pragma once

#include <string>

#include "console/headless_platform.h"
#include "console/modal.h"
#include "console/windows.h"

namespace misadose::testing {

class FakeFindOver final : public FindOver {
 public:
  FakeFindOver(Ui& ui, HeadlessPlatform& p, Ended answer) : ui_(ui), p_(p), answer_(answer) {}
  Ended Open() override {
    ++opened;
    under = p_.Rows(1, kRows - 1);
    ScopedWindow window(ui_.windows, Rect{4, 0, kRows - 1, kCols - 1}, true, "Find");
    ui_.screen.PutString("stand-in", 0, 1, kAttrBright);
    return answer_;
  }
  int opened = 0;
  std::string under;  // rows 1 to 24 when it opened

 private:
  Ui& ui_;
  HeadlessPlatform& p_;
  Ended answer_;
};

}  // namespace misadose::testing
