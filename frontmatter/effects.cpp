/*
 * Draws and blanks double-line boxes, waits by the clock, and builds the heading animation from
 * the two. HeadingEffect sweeps a line, then five times draws a box, waits, blanks it and sweeps a
 * line again, and ends with the text in a small box. Drawing goes through ui.screen, so it lands
 * in whichever window is current.
 */
#include "frontmatter/effects.h"

#include <algorithm>
#include <string>

#include "text/codepage437.h"
#include "text/fields.h"

namespace misadose {

namespace {
// A count below zero gives an empty string; cast unclamped to size_t it would ask for a huge one.
std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), c); }
constexpr auto kBox = "╔═╗╚╝║"_cp;
}  // namespace

void DrawBox(Ui& ui, Rect box, bool erase) {
  if (erase) {
    // One blank more than the box is wide: columns 25 to 29 give six blanks, 25 to 30.
    std::string blanks = Repeat(' ', box.Width() + 1);
    for (int r = box.top; r <= box.bottom; ++r) ui.screen.PutString(blanks, r, box.left, kAttrBlank);
    return;
  }
  int w = box.Width() - 2;
  const char* g = kBox.bytes.data();
  std::string topLine = g[0] + Repeat(g[1], w) + g[2];
  std::string bottomLine = g[3] + Repeat(g[1], w) + g[4];
  std::string inner = g[5] + Repeat(' ', w) + g[5];
  ui.screen.PutString(topLine, box.top, box.left, kAttrNormal);
  for (int r = box.top + 1; r < box.bottom; ++r) ui.screen.PutString(inner, r, box.left, kAttrNormal);
  ui.screen.PutString(bottomLine, box.bottom, box.left, kAttrNormal);
}

void Delay(Ui& ui, int ms) {
  const int start = MsOfMinute(ui.Now());
  for (;;) {
    // Adding 60000 keeps the difference positive across a minute: start 59960 and now 20 give 60.
    // The result never reaches 60000, which is why ms must stay below it for the loop to end.
    const int elapsed = (MsOfMinute(ui.Now()) + 60000 - start) % 60000;
    if (elapsed >= ms) return;
    ui.Sleep(static_cast<std::uint32_t>(ms - elapsed));
  }
}

void HeadingEffect(Ui& ui, std::string_view text, int bottom) {
  const char hline = "═"_cp.bytes[0];
  int top = 6, left = 5, right = 74, b = bottom;
  auto sweep = [&](int length) {
    int mid = (b - top) / 2 + top;
    ui.screen.PutString(Repeat(hline, length), mid, left, kAttrNormal);
    Delay(ui, 15);
    ui.screen.SetWindowCursor(mid, left);
    ui.screen.ClearEol();
  };
  sweep(right - left - 1);
  for (int pass = 0; pass < 5; ++pass) {
    b -= 1;
    left -= 1;
    right -= 3;
    DrawBox(ui, Rect{top, left, b, right}, false);
    Delay(ui, 15);
    // From a bottom row close below row 6 the box turns over (its bottom
    // line lands above its top line); blank every row it was drawn on.
    DrawBox(ui, Rect{std::min(top, b), left, std::max(top, b), right}, true);
    sweep(right - left + 1);
  }
  // The text counts up to its first NUL: "Dialysis.." followed by one has length 10, so the box
  // runs from column 2 to 15.
  const int len = static_cast<int>(Length(text));
  DrawBox(ui, Rect{0, 2, 3, len + 5}, false);
  ui.screen.PutString(text.substr(0, static_cast<std::size_t>(len)), 1, 4, kAttrNormal);
}

}  // namespace misadose
