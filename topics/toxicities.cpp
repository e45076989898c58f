// Topic 2: the toxicities and complications reported for an incident, each
// with its timeline under the time scale, from the topic's shown lines
// (what the reader put into the line blocks of the shelf, LineBlocks). A
// missing file leaves the list empty: no line is shown that was not read.
#include "console/modal.h"
#include "console/scroll_view.h"
#include "records/layout.h"
#include "records/toxicities.h"
#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/key_help.h"
#include "topics/timelines.h"
#include "topics/topics.h"

namespace misadose {

namespace {

namespace tox = layout::tox;

constexpr Rect kWindow{5, 0, 24, kCols - 1};
constexpr auto kTitle = "Reported toxicities══════════════════════ESC returns"_cp;
constexpr std::string_view kHeading = timescale::kToxicityHeading;
constexpr auto kLegend = timescale::kToxicityLegend;

// Window rows: the heading, the scale, fourteen list rows, a blank row and
// the legend. A list line's character j is at window column j + 1, which
// puts its timeline (characters 30 to 74) under the scale.
constexpr int kScaleRow = 1;
constexpr int kScaleCol = tox::kTimelineAt + 1;
constexpr int kFirstListRow = 2;
constexpr int kVisibleLines = 14;
constexpr int kLegendRow = 17;
constexpr int kListCol = 1;
// A line's shown part fills the window's interior from there.
static_assert(kListCol + kToxicityLineShown == kWindow.Width() - 2);
// The list's rows on the screen.
constexpr Rect kListArea{kWindow.top + 1 + kFirstListRow, kWindow.left + 1,
                         kWindow.top + 1 + kFirstListRow + kVisibleLines - 1, kWindow.right - 1};

}  // namespace

Ended ToxicitiesTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at, FindOver* find) {
  const std::span<const ShownLine> lines = topic.Part(TopicPlace::In::kLines);
  Chars<timescale::kScale.size()> scale{};
  BuildTimeScale(scale);
  ScopedWindow window(ui.windows, kWindow, true, kTitle);
  ui.screen.PutString(kHeading, 0, 0, kAttrNormal);
  ui.screen.PutString(scale, kScaleRow, kScaleCol, kAttrBright);
  ScrollView view(kListArea, kFirstListRow, 0, static_cast<int>(lines.size()) - 1);
  const int focus = at && at->in == TopicPlace::In::kLines ? at->line : -1;
  if (focus >= 0) view.StartAt(focus);
  const auto put = [&](int line, int row) {
    ui.screen.PutString(lines[static_cast<std::size_t>(line)].Shown(), row, kListCol,
                        line == focus ? kAttrSelected : kAttrNormal);
  };
  view.Fill(put);
  ui.screen.PutString(kLegend, kLegendRow, 0, kAttrBright);

  return RunModal(
      ui,
      [&](const Input& in) {
        const KeyStroke key = KeyOf(in, kWindow);
        if (key.Code() == KeyEsc) return Step::kDone;
        view.Scroll(ui.screen, key, put);
        return Step::kStay;
      },
      help::kScrolledList, find);
}

}  // namespace misadose
