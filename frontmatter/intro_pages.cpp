#include "frontmatter/intro_pages.h"

#include "console/modal.h"
#include "frontmatter/title_screen.h"

namespace misadose {

namespace {

// The window covers the whole screen but for five columns each side; its
// frame lies over row 0, so the waits leave the status line alone.
constexpr Rect kPagesWindow{0, 5, 24, 74};

void ShowPage(Ui& ui, const IntroPage& page) {
  for (std::size_t i = 0; i < page.size(); ++i) ui.screen.PutString(page[i], static_cast<int>(i) + 1, 1, kAttrNormal);
}

}  // namespace

void ShowIntroPages(Ui& ui) {
  ScopedWindow window(ui.windows, kPagesWindow, true, kMakersNotice);
  ShowPage(ui, DisclaimerPage());
  WaitForAnyKey(ui, Clock::kCovered);
  ui.screen.SetWindowCursor(0, 0);
  ui.screen.ClearEow();
  ShowPage(ui, GuidePage());
  WaitForAnyKey(ui, Clock::kCovered);
}

}  // namespace misadose
