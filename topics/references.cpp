#include <string_view>

#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/layout.h"
#include "topics/record_file.h"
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

constexpr auto kUpMark = "▲"_cp;
constexpr auto kDownMark = "▼"_cp;
constexpr std::string_view kNoMark = "  ";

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
  bool marksPending = true;
  std::uint16_t top = 1;
  std::uint16_t bottom = kViewLines;
  for (std::uint16_t i = 1; i <= kViewLines; ++i) ui.screen.PutString(lines[i], i, 1, kAttrNormal);

  for (;;) {
    ui.status.ShowStatusLine();
    if (marksPending) {
      if (top > 1) {
        ui.screen.PutString(kUpMark, kFooterRow, kUpMarkCol, kAttrBright);
      } else {
        ui.screen.PutString(kNoMark, kFooterRow, kUpMarkCol, kAttrNormal);
      }
      if (bottom < kLastShown) {
        ui.screen.PutString(kDownMark, kFooterRow, kDownMarkCol, kAttrBright);
      } else {
        ui.screen.PutString(kNoMark, kFooterRow, kDownMarkCol, kAttrNormal);
      }
      marksPending = false;
    }
    if (!ui.keyboard.KeyPressed()) continue;
    const Rect& a = kListArea;
    switch (ui.keyboard.ReadKey()) {
      case KeyUp:
        if (top > 1) {
          marksPending = true;
          ui.screen.ScrollDown(1, a.top, a.left, a.bottom, a.right, kAttrNormal);
          --top;
          --bottom;
          ui.screen.PutString(lines[top], 1, 1, kAttrNormal);
        }
        break;
      case KeyDown:
        if (bottom < kLastShown) {
          marksPending = true;
          ui.screen.ScrollUp(1, a.top, a.left, a.bottom, a.right, kAttrNormal);
          ++top;
          ++bottom;
          ui.screen.PutString(lines[bottom], kViewLines, 1, kAttrNormal);
        }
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
