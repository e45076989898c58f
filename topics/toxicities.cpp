// Topic 2: the toxicities and complications reported for an incident, each
// with its timeline under the time scale. Loaded into the shell's ToxLines
// on the first visit per incident; later visits show what was kept.
#include <algorithm>
#include <array>

#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/layout.h"
#include "topics/record_file.h"
#include "topics/scroll_view.h"
#include "topics/time_scale.h"
#include "topics/timelines.h"
#include "topics/topics.h"

namespace misadose {

namespace {

namespace tox = layout::tox;

constexpr auto kTitle = "Reported toxicities══════════════════════ESC returns"_cp;
constexpr std::string_view kHeading =
    "Cases (fatalities)                     Mean onset, duration, and stop times:";
constexpr auto kLegend = "Cursor moves up and down  ──  ├ = start     ┤ = stop     > = more than 60 days"_cp;
constexpr std::string_view kEndLine = "End of reported toxicities and complications";
static_assert(kHeading.size() == 76 && kLegend.size() == 78);

// Window rows: the heading, the scale, fourteen list rows, a blank row and
// the legend. A list line's character j is at window column j + 1, which
// puts its timeline (characters 30 to 74) under the scale.
constexpr u16 kScaleRow = 1;
constexpr u16 kScaleCol = tox::kTimelineAt + 1;
constexpr u16 kFirstListRow = 2;
constexpr u16 kVisibleLines = 14;
constexpr u16 kLastListRow = kFirstListRow + kVisibleLines - 1;
constexpr u16 kLegendRow = 17;
constexpr u16 kListCol = 1;

// The list ends with an empty line after the last entry's closing empty
// line, then the end line.
constexpr std::uint16_t kClosingLines = 2;
constexpr auto kLineLimit = static_cast<std::uint16_t>(kToxLineCount);

// Reads the incident's entries into lines 1 to count. An entry takes its
// first line, its second and third lines when not empty, and an empty line.
// The entries are taken while they fit together with the closing lines, so
// that a block with more entries than the buffer holds still gives a
// well-formed list.
std::uint16_t LoadToxLines(Ui& ui, RecordFile& file, std::uint32_t block, ToxLines& lines) {
  std::uint16_t entries = 0;
  file.SetFilePos(block + tox::kCount.offset);
  file.ReadNumber(entries, tox::kCount.width);

  std::uint16_t used = 0;  // the last line in use
  for (std::uint32_t t = 1; t <= entries; ++t) {
    ui.status.ShowStatusLine();
    const std::uint32_t entry = block + tox::kEntriesAt + tox::kEntryLength * (t - 1);
    std::array<TextLine, tox::kLinesPerEntry> text{};
    std::uint16_t shown = 0;
    for (std::uint32_t j = 0; j < tox::kLinesPerEntry; ++j) {
      TextLine& line = text[shown];
      file.SetFilePos(entry + tox::kLineWidth * j);
      ClearField(line);
      file.ReadField(line);
      if (j > 0) TrimRight(line);
      // The first line is kept whole; an empty text line is dropped.
      if (j == 0 || Length(line) > 0) ++shown;
    }
    if (used + shown + 1 + kClosingLines > kLineLimit) break;
    for (std::uint16_t i = 0; i < shown; ++i) *lines[++used] = text[i];
    ClearField(*lines[++used]);
  }
  ClearField(*lines[++used]);
  Assign(*lines[++used], kEndLine);
  return used;
}

}  // namespace

void ToxicitiesTopic(Ui& ui, std::uint16_t incident, bool firstCall, ToxLines& lines, std::uint16_t& lineCount) {
  ui.status.ShowStatusLine();
  if (firstCall) {
    // A missing file leaves the list empty: no line is shown that was not
    // read, now or on the later visits for this incident.
    lineCount = 0;
    std::uint32_t block = 0;
    const bool located = ReadIndexOffset(ui, tox::kIndex, incident, block);
    RecordFile file;
    if (!file.OpenRecordFile(ui.platform, tox::kIndex.dataName)) {
      ShowFileNotFound(ui, tox::kIndex.dataName);
    } else {
      ui.status.ShowStatusLine();
      if (located) lineCount = LoadToxLines(ui, file, block, lines);
      file.CloseRecordFile();
    }
  }

  ui.status.ShowStatusLine();
  Chars<timescale::kScale.size()> scale{};
  BuildTimeScale(scale);
  Window window = ui.windows.OpenWindow(5, 0, 24, kCols - 1, true, kTitle);
  ui.screen.PutString(kHeading, 0, 0, kAttrNormal);
  ui.screen.PutString(scale, kScaleRow, kScaleCol, kAttrBright);
  const Rect interior = ui.screen.Window();
  ScrollView view(Rect{static_cast<u16>(interior.top + kFirstListRow), interior.left,
                       static_cast<u16>(interior.top + kLastListRow), interior.right},
                  kFirstListRow, 1, std::min(lineCount, kLineLimit));
  const auto put = [&](std::uint16_t line, u16 row) { ui.screen.PutString(*lines[line], row, kListCol, kAttrNormal); };
  view.Fill(put);
  ui.status.ShowStatusLine();
  ui.screen.PutString(kLegend, kLegendRow, 0, kAttrBright);

  for (;;) {
    ui.status.ShowStatusLine();
    if (!ui.keyboard.KeyPressed()) continue;
    std::uint8_t key = ui.keyboard.ReadKey();
    if (key == KeyUp) {
      view.Up(ui.screen, put);
    } else if (key == KeyDown) {
      view.Down(ui.screen, put);
    } else if (key == KeyEsc) {
      ui.windows.RemoveWindow(window);
      return;
    }
  }
}

}  // namespace misadose
