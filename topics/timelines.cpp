#include "topics/timelines.h"

#include "console/modal.h"
#include "console/scroll_view.h"
#include "frontmatter/effects.h"
#include "records/layout.h"
#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/key_help.h"

namespace misadose {

namespace {

// The chart in window coordinates: the heading and the scale above the
// timelines (characters 32 to 76 of each line), twelve visible lines, the
// legend at the bottom.
constexpr int kHeadingRow = 2;
constexpr int kScaleRow = 3;
constexpr int kScaleCol = 32;
constexpr int kFirstLineRow = 4;
constexpr int kVisibleLines = 12;
constexpr int kLastLineRow = kFirstLineRow + kVisibleLines - 1;
constexpr int kLegendRow = 17;
constexpr int kUpMarkCol = 4;
constexpr int kDownMarkCol = 6;
constexpr auto kHeading = timescale::kTherapyHeading;
constexpr auto kLegend = timescale::kTherapyLegend;
static_assert(kScaleCol == layout::therapy::kTimelineAt);
static_assert(kLegend.size() == 68);

// The zoom frames, in the order they are drawn.
constexpr Rect kZoomFrames[] = {{4, 19, 6, 58}, {3, 15, 5, 56}, {2, 11, 4, 54}};
constexpr int kZoomDelayMs = 35;

}  // namespace

void BuildTimeScale(std::span<char> scale) {
  Assign(scale, timescale::kScale);
  TrimRight(scale);
}

Ended ShowTherapyChart(Ui& ui, std::span<const ShownLine> lines, int focus, FindOver* find) {
  const int first = lines.empty() ? 0 : lines.front().place.line;
  const int last = first + static_cast<int>(lines.size()) - 1;
  Chars<timescale::kScale.size()> scale{};
  BuildTimeScale(scale);
  ui.screen.PutString(kHeading, kHeadingRow, kScaleCol, kAttrNormal);
  ui.screen.PutString(scale, kScaleRow, kScaleCol, kAttrBright);
  ui.screen.PutString(kLegend, kLegendRow, 1, kAttrBright);
  // The lines of the view move in the screen rectangle of window rows 4 to 15.
  const Rect window = ui.screen.Window();
  ScrollView view(Rect{window.top + kFirstLineRow, window.left, window.top + kLastLineRow, window.right},
                  kFirstLineRow, first, last);
  if (focus >= first && focus <= last) view.StartAt(focus);
  const auto put = [&](int line, int row) {
    ui.screen.PutString(lines[static_cast<std::size_t>(line - first)].Shown(), row, 0,
                        line == focus ? kAttrSelected : kAttrNormal);
  };
  view.Fill(put);

  const int count = last - first + 1;
  const auto marks = [&] {
    if (count > kVisibleLines) {
      DrawScrollMarks(ui.screen, kHeadingRow, kUpMarkCol, kDownMarkCol, view.MoreAbove(), view.MoreBelow());
    }
  };
  marks();
  // The wheel scrolls over the chart's window, the frame included.
  const Rect outer{window.top - 1, window.left - 1, window.bottom + 1, window.right + 1};
  return RunModal(
      ui,
      [&](const Input& in) {
        const KeyStroke key = KeyOf(in, outer);
        if (key.Code() == KeyEsc) {
          ui.screen.SetWindowCursor(0, 0);
          ui.screen.ClearEow();
          return Step::kDone;
        }
        if (view.Scroll(ui.screen, key, put)) marks();
        return Step::kStay;
      },
      help::kTherapyChart, find);
}

void ZoomIndicationTitle(Ui& ui, std::string_view name) {
  for (const Rect& box : kZoomFrames) {
    DrawBox(ui, box, false);
    Delay(ui, kZoomDelayMs);
    DrawBox(ui, box, true);
  }
  const int length = static_cast<int>(Length(name));
  DrawBox(ui, Rect{0, 2, 3, length + 5}, false);
  ui.screen.PutString(name, 1, 4, kAttrNormal);
}

}  // namespace misadose
