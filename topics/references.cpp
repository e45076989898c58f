// Topic 5: the case references, one list for every incident, read once per
// run.
#include "console/modal.h"
#include "console/scroll_view.h"
#include "records/references.h"
#include "topics/key_help.h"
#include "topics/titles.h"
#include "topics/topics.h"

namespace misadose {

namespace {

// The list area is window rows 1 to 15 (screen rows 7 to 21, columns 2 to
// 77). The view stops with the last shown line at the bottom (line 190,
// kReferenceLinesShown).
constexpr Rect kWindow{5, 0, 24, kCols - 1};
constexpr int kViewLines = 15;
constexpr Rect kListArea{7, 2, 21, 77};
constexpr int kFooterRow = 17;
constexpr int kUpMarkCol = 27;
constexpr int kDownMarkCol = 51;
static_assert(kListArea.Height() == kViewLines);

}  // namespace

Ended ReferencesTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at, FindOver* find) {
  const std::span<const ShownLine> lines = topic.Part(TopicPlace::In::kLines);
  ScopedWindow window(ui.windows, kWindow, true, EscTitle("References"));
  ui.screen.PutString("Cursor keys scroll.", kFooterRow, 30, kAttrNormal);
  ScrollView view(kListArea, 1, 0, static_cast<int>(lines.size()) - 1);
  const int focus = at && at->in == TopicPlace::In::kLines ? at->line : -1;
  if (focus >= 0) view.StartAt(focus);
  const auto put = [&](int line, int row) {
    ui.screen.PutString(lines[static_cast<std::size_t>(line)].Shown(), row, 1,
                        line == focus ? kAttrSelected : kAttrNormal);
  };
  view.Fill(put);
  const auto marks = [&] {
    DrawScrollMarks(ui.screen, kFooterRow, kUpMarkCol, kDownMarkCol, view.MoreAbove(), view.MoreBelow());
  };
  marks();

  return RunModal(
      ui,
      [&](const Input& in) {
        const KeyStroke key = KeyOf(in, kWindow);
        if (key.Code() == KeyEsc) return Step::kDone;
        if (view.Scroll(ui.screen, key, put)) marks();
        return Step::kStay;
      },
      help::kScrolledList, find);
}

}  // namespace misadose
