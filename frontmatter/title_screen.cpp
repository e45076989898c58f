#include "frontmatter/title_screen.h"

#include <string>

#include "console/modal.h"
#include "frontmatter/effects.h"
#include "text/codepage437.h"

namespace misadose {

namespace {

constexpr char kShade = "░"_cp.bytes[0];
constexpr char kDoubleLine = "═"_cp.bytes[0];

// Row r of the background: the shade starts three columns further right on
// each row down, leaving a triangle in the upper right.
void DrawBackgroundTriangle(Ui& ui) {
  for (int r = 0; r < kRows; ++r) {
    std::string line(79, kShade);
    line.replace(0, static_cast<std::size_t>(5 + 3 * r), static_cast<std::size_t>(5 + 3 * r), ' ');
    ui.screen.PutLine(line, r, kAttrNormal);
  }
}

// Three boxes, each a little larger, flashed in turn around the centre of
// the final box; each is blanked before the next one comes.
void GrowBox(Ui& ui) {
  Rect box{10, 25, 12, 29};
  for (int pass = 0; pass < 3; ++pass) {
    ui.screen.PutString(std::string(static_cast<std::size_t>(box.Width()), kDoubleLine), 11, box.left, kAttrNormal);
    Delay(ui, 40);
    DrawBox(ui, box, false);
    Delay(ui, 40);
    DrawBox(ui, box, true);
    // A short gap between passes; it need not be measured by the clock.
    ui.Sleep(5);
    box = Rect{box.top - 1, box.left - 8, box.bottom + 1, box.right + 8};
  }
}

constexpr Rect kFinalBox{7, 1, 15, 53};

}  // namespace

void ShowTitleScreen(Ui& ui) {
  ui.keyboard.ConsoleWrite('\f');
  DrawBackgroundTriangle(ui);
  GrowBox(ui);
  DrawBox(ui, kFinalBox, false);
  ui.screen.PutString("Antineoplastic medication errors", 8, 11, kAttrNormal);
  ui.screen.PutString("involving pediatric patients", 9, 13, kAttrNormal);
  ui.screen.PutString("MISADOSE Ver. 2.0", 13, 19, kAttrNormal);
  ui.screen.PutString(kMakersNotice, 14, 13, kAttrNormal);
  ui.screen.SetCursor(24, 0);
  WaitSeconds(ui, 3);
}

}  // namespace misadose
