#include <string_view>

#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/layout.h"
#include "topics/record_file.h"
#include "topics/scroll_view.h"
#include "topics/titles.h"
#include "topics/topics.h"

namespace misadose {

namespace {

namespace lay = layout::sortref;

static_assert(std::tuple_size_v<Line76> == lay::kLineWidth);
static_assert(lay::kLines <= kReferenceLineCount);

// The list area is window rows 1 to 15 (screen rows 7 to 21, columns 2 to
// 77). The view stops with line 190 at the bottom: the last three lines of
// the file are read but never shown.
constexpr std::uint16_t kViewLines = 15;
constexpr std::uint16_t kLastShown = 190;
constexpr Rect kListArea{7, 2, 21, 77};
constexpr u16 kFooterRow = 17;
constexpr u16 kUpMarkCol = 27;
constexpr u16 kDownMarkCol = 51;
static_assert(kLastShown <= lay::kLines);
static_assert(kListArea.bottom - kListArea.top + 1 == kViewLines);

void ReadReferences(Ui& ui, ReferenceLines& lines) {
  RecordFile f;
  if (!f.OpenRecordFile(ui.platform, lay::kFile)) {
    ShowFileNotFound(ui, lay::kFile);
    return;
  }
  ui.status.ShowStatusLine();
  for (std::uint16_t i = 1; i <= lay::kLines; ++i) {
    f.SetFilePos(lay::LineAt(i));
    ClearField(lines[i]);
    f.ReadField(lines[i]);
    ui.status.ShowStatusLine();
  }
  f.CloseRecordFile();
}

}  // namespace

void ReferencesTopic(Ui& ui, ReferenceLines& lines, bool firstCall) {
  if (firstCall) {
    ui.status.ShowStatusLine();
    ReadReferences(ui, lines);
  }

  ui.status.ShowStatusLine();
  Window window = ui.windows.OpenWindow(5, 0, 24, 79, true, EscTitle("References"));
  ui.screen.PutString("Cursor keys scroll.", kFooterRow, 30, kAttrNormal);
  ScrollView view(kListArea, 1, 1, kLastShown);
  const auto put = [&](std::uint16_t line, u16 row) { ui.screen.PutString(lines[line], row, 1, kAttrNormal); };
  view.Fill(put);
  bool marksPending = true;

  for (;;) {
    ui.status.ShowStatusLine();
    if (marksPending) {
      DrawScrollMarks(ui, kFooterRow, kUpMarkCol, kDownMarkCol, view.MoreAbove(), view.MoreBelow());
      marksPending = false;
    }
    if (!ui.keyboard.KeyPressed()) continue;
    switch (ui.keyboard.ReadKey()) {
      case KeyUp:
        if (view.Up(ui.screen, put)) marksPending = true;
        break;
      case KeyDown:
        if (view.Down(ui.screen, put)) marksPending = true;
        break;
      case KeyEsc:
        ui.windows.RemoveWindow(window);
        return;
      default:
        break;
    }
  }
}

}  // namespace misadose
