#include "topics/timelines.h"

#include "frontmatter/effects.h"
#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/layout.h"
#include "topics/scroll_view.h"
#include "topics/time_scale.h"

namespace misadose {

namespace {

// The chart in window coordinates: the heading and the scale above the
// timelines (characters 32 to 76 of each line), twelve visible lines, the
// legend at the bottom.
constexpr u16 kHeadingRow = 2;
constexpr u16 kScaleRow = 3;
constexpr u16 kScaleCol = 32;
constexpr u16 kFirstLineRow = 4;
constexpr u16 kVisibleLines = 12;
constexpr u16 kLastLineRow = kFirstLineRow + kVisibleLines - 1;
constexpr u16 kLegendRow = 17;
constexpr u16 kUpMarkCol = 4;
constexpr u16 kDownMarkCol = 6;
constexpr auto kHeading = "Onset, duration, and stop times:"_cp;
constexpr auto kLegend = "√=fatality                      ├=start  ┤=stop  >=more than 60 days"_cp;
static_assert(kScaleCol == layout::therapy::kTimelineAt);
static_assert(kLegend.size() == 68);

// The zoom frames, outermost row first: (top, bottom, left, right).
struct BoxAt {
  u16 top, bottom, left, right;
};
constexpr BoxAt kZoomFrames[] = {{4, 6, 19, 58}, {3, 5, 15, 56}, {2, 4, 11, 54}};
constexpr std::uint16_t kZoomDelayMs = 35;

}  // namespace

void BuildTimeScale(std::span<char> scale) {
  Assign(scale, timescale::kScale);
  TrimRight(scale);
}

void ShowTherapyChart(Ui& ui, const TherapyLines& lines, std::uint16_t first, std::uint16_t last) {
  Chars<timescale::kScale.size()> scale{};
  BuildTimeScale(scale);
  ui.screen.PutString(kHeading, kHeadingRow, kScaleCol, kAttrNormal);
  ui.screen.PutString(scale, kScaleRow, kScaleCol, kAttrBright);
  ui.screen.PutString(kLegend, kLegendRow, 1, kAttrBright);
  // The lines of the view move in the screen rectangle of window rows 4 to 15.
  const Rect window = ui.screen.Window();
  ScrollView view(Rect{static_cast<u16>(window.top + kFirstLineRow), window.left,
                       static_cast<u16>(window.top + kLastLineRow), window.right},
                  kFirstLineRow, first, last);
  const auto put = [&](std::uint16_t line, u16 row) { ui.screen.PutString(*lines[line], row, 0, kAttrNormal); };
  view.Fill(put);

  const std::uint32_t count = static_cast<std::uint32_t>(last) - first + 1;
  bool marksPending = true;
  for (;;) {
    ui.status.ShowStatusLine();
    if (marksPending && count > kVisibleLines) {
      DrawScrollMarks(ui, kHeadingRow, kUpMarkCol, kDownMarkCol, view.MoreAbove(), view.MoreBelow());
      marksPending = false;
    }
    if (!ui.keyboard.KeyPressed()) continue;
    std::uint8_t key = ui.keyboard.ReadKey();
    marksPending = true;
    if (key == KeyUp) {
      view.Up(ui.screen, put);
    } else if (key == KeyDown) {
      view.Down(ui.screen, put);
    } else if (key == KeyEsc) {
      ui.screen.SetWindowCursor(0, 0);
      ui.screen.ClearEow();
      return;
    }
  }
}

void ZoomIndicationTitle(Ui& ui, const IndicationName& name) {
  for (const BoxAt& b : kZoomFrames) {
    DrawBox(ui, b.top, b.bottom, b.left, b.right, false);
    Delay(ui, kZoomDelayMs);
    DrawBox(ui, b.top, b.bottom, b.left, b.right, true);
  }
  const auto length = static_cast<u16>(Length(name));
  DrawBox(ui, 0, 3, 2, static_cast<u16>(length + 5), false);
  ui.screen.PutString(name, 1, 4, kAttrNormal);
}

}  // namespace misadose
