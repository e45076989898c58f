#include "frontmatter/effects.h"

#include <algorithm>
#include <string>

#include "text/codepage437.h"
#include "text/fields.h"

namespace misadose {

namespace {
std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), c); }
constexpr auto kBox = "╔═╗╚╝║"_cp;
}  // namespace

void DrawBox(Ui& ui, u16 top, u16 bottom, u16 left, u16 right, bool erase) {
  if (erase) {
    std::string blanks = Repeat(' ', right - left + 2);
    for (int r = top; r <= bottom; ++r) ui.screen.PutString(blanks, static_cast<u16>(r), left, kAttrBlank);
    return;
  }
  int w = right - left - 1;
  const char* g = kBox.bytes.data();
  std::string topLine = g[0] + Repeat(g[1], w) + g[2];
  std::string bottomLine = g[3] + Repeat(g[1], w) + g[4];
  std::string inner = g[5] + Repeat(' ', w) + g[5];
  ui.screen.PutString(topLine, top, left, kAttrNormal);
  for (int r = top + 1; r < bottom; ++r) ui.screen.PutString(inner, static_cast<u16>(r), left, kAttrNormal);
  ui.screen.PutString(bottomLine, bottom, left, kAttrNormal);
}

void Delay(Ui& ui, std::uint16_t ms) {
  ClockReading r;
  ui.status.GetClock(r);
  const unsigned start = r.msOfMinute;
  for (;;) {
    ui.status.GetClock(r);
    unsigned elapsed = (r.msOfMinute + 60000u - start) % 60000u;
    if (elapsed >= ms) return;
    ui.platform.Sleep(ms - elapsed);
  }
}

void HeadingEffect(Ui& ui, std::string_view text, u16 bottom) {
  const char hline = "═"_cp.bytes[0];
  int top = 6, left = 5, right = 74, b = bottom;
  auto sweep = [&](int length) {
    int mid = (b - top) / 2 + top;
    ui.screen.PutString(Repeat(hline, length), static_cast<u16>(mid), static_cast<u16>(left), kAttrNormal);
    Delay(ui, 15);
    ui.screen.SetWindowCursor(static_cast<u16>(mid), static_cast<u16>(left));
    ui.screen.ClearEol();
  };
  sweep(right - left - 1);
  for (int pass = 0; pass < 5; ++pass) {
    b -= 1;
    left -= 1;
    right -= 3;
    DrawBox(ui, static_cast<u16>(top), static_cast<u16>(b), static_cast<u16>(left), static_cast<u16>(right), false);
    Delay(ui, 15);
    // From a bottom row close below row 6 the box turns over (its bottom
    // line lands above its top line); blank every row it was drawn on.
    DrawBox(ui, static_cast<u16>(std::min(top, b)), static_cast<u16>(std::max(top, b)), static_cast<u16>(left),
            static_cast<u16>(right), true);
    sweep(right - left + 1);
  }
  std::size_t len = Length(text);
  DrawBox(ui, 0, 3, 2, static_cast<u16>(len + 5), false);
  ui.screen.PutString(text.substr(0, len), 1, 4, kAttrNormal);
}

}  // namespace misadose
