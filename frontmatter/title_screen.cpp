#include "frontmatter/title_screen.h"

#include <string>

#include "frontmatter/effects.h"
#include "text/codepage437.h"

namespace misadose {

namespace {

constexpr char kShade = "░"_cp.bytes[0];
constexpr char kDoubleLine = "═"_cp.bytes[0];

// Row r of the background: the shade starts three columns further right on
// each row down, leaving a triangle in the upper right.
void DrawBackgroundTriangle(Ui& ui) {
  for (u16 r = 0; r < kRows; ++r) {
    std::string line(79, kShade);
    line.replace(0, static_cast<std::size_t>(5 + 3 * r), static_cast<std::size_t>(5 + 3 * r), ' ');
    ui.screen.PutLine(line, r, kAttrNormal);
  }
}

// Three boxes, each a little larger, flashed in turn around the centre of
// the final box; each is blanked before the next one comes.
void GrowBox(Ui& ui) {
  u16 top = 10, bottom = 12, left = 25, right = 29;
  for (int pass = 0; pass < 3; ++pass) {
    ui.screen.PutString(std::string(static_cast<std::size_t>(right - left + 1), kDoubleLine), 11, left, kAttrNormal);
    Delay(ui, 40);
    DrawBox(ui, top, bottom, left, right, false);
    Delay(ui, 40);
    DrawBox(ui, top, bottom, left, right, true);
    // A short gap between passes; it need not be measured by the clock.
    ui.platform.Sleep(5);
    top = static_cast<u16>(top - 1);
    bottom = static_cast<u16>(bottom + 1);
    left = static_cast<u16>(left - 8);
    right = static_cast<u16>(right + 8);
  }
}

}  // namespace

void ShowTitleScreen(Ui& ui) {
  ui.keyboard.ConsoleWrite('\f');
  DrawBackgroundTriangle(ui);
  GrowBox(ui);
  DrawBox(ui, 7, 15, 1, 53, false);
  ui.screen.PutString("Antineoplastic medication errors", 8, 11, kAttrNormal);
  ui.screen.PutString("involving pediatric patients", 9, 13, kAttrNormal);
  ui.screen.PutString("MISADOSE Ver. 2.0", 13, 19, kAttrNormal);
  ui.screen.PutString(kMakersNotice, 14, 13, kAttrNormal);
  ui.screen.SetCursor(24, 0);
  ui.status.WaitSeconds(3);
}

}  // namespace misadose
