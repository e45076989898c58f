// Topic 3: the therapies reported for an incident, grouped by indication.
// A one-line selector picks the indication; its therapy lines are then
// charted under the time scale. Loaded on the first visit per incident
// into buffers the main loop keeps; later visits show what was kept.
#include <algorithm>

#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/layout.h"
#include "topics/record_file.h"
#include "topics/scroll_view.h"
#include "topics/timelines.h"
#include "topics/topics.h"

namespace misadose {

namespace {

namespace therapy = layout::therapy;

constexpr auto kMainTitle = "Reported interventions══════════════════════ESC returns"_cp;
constexpr auto kSelectorTitle = "Indications═════Scroll to view"_cp;
constexpr std::string_view kHelp = "Press [Enter] to view the reported therapies for this indication.";
constexpr std::string_view kNoneReported = "None reported";
constexpr u16 kUpMarkCol = 16;
constexpr u16 kDownMarkCol = 20;

// Each therapy takes its three lines and an empty line.
constexpr std::uint16_t kLinesPerTherapy = therapy::kLinesPerRecord + 1;
constexpr auto kLineLimit = static_cast<std::uint16_t>(kTherapyLineCount);
constexpr auto kIndicationLimit = static_cast<std::uint16_t>(kIndicationsMax);

struct Loaded {
  Indications& indications;
  TherapyLines& lines;
  TherapyRanges& ranges;
};

// Reads the incident's indications and their therapy lines; returns the
// number of indications whose lines are in the buffer. Reading stops, with
// everything before it kept, at the indication limit, at the line limit
// (inside an indication, which keeps the therapies that fit), and at an
// indication without therapies, after which the file gives no position for
// the next indication.
std::uint16_t LoadTherapies(Ui& ui, RecordFile& file, std::uint32_t block, Loaded out) {
  std::uint16_t stated = 0;
  file.SetFilePos(block + therapy::kIndicationCount.offset);
  file.ReadNumber(stated, therapy::kIndicationCount.width);
  if (stated == 0) {
    Assign(out.indications[1], kNoneReported);
    return 0;
  }

  std::uint32_t record = block + therapy::kRecordsAt;
  std::uint16_t used = 0;  // the last line in use
  std::uint16_t loaded = 0;
  for (std::uint16_t k = 1; k <= stated && k <= kIndicationLimit; ++k) {
    ui.status.ShowStatusLine();
    std::uint16_t therapies = 0;
    file.SetFilePos(record + therapy::kTherapyCount.offset);
    file.ReadNumber(therapies, therapy::kTherapyCount.width);
    if (therapies == 0 || used + kLinesPerTherapy > kLineLimit) break;
    IndicationName& name = out.indications[k];
    file.SetFilePos(record + therapy::kIndicationName.offset);
    ClearField(name);
    file.ReadField(name);
    TrimRight(name);

    TherapyRange& range = out.ranges[k];
    range.first = static_cast<std::uint16_t>(used + 1);
    for (std::uint16_t t = 1; t <= therapies && used + kLinesPerTherapy <= kLineLimit; ++t) {
      ui.status.ShowStatusLine();
      for (std::uint32_t j = 0; j < therapy::kLinesPerRecord; ++j) {
        TextLine& line = *out.lines[++used];
        file.SetFilePos(record + therapy::kHeaderLength + therapy::kLineWidth * j);
        ClearField(line);
        file.ReadField(line);
      }
      ClearField(*out.lines[++used]);
      record += therapy::kRecordLength;
    }
    range.last = used;
    loaded = k;
    // A cut indication leaves the file position inside its own records.
    if (used + kLinesPerTherapy > kLineLimit) break;
  }
  return loaded;
}

void PutIndication(Ui& ui, const Indications& indications, std::uint16_t sel) {
  ui.screen.PutString(indications[sel], 0, 1, kAttrNormal);
}

}  // namespace

void InterventionsTopic(Ui& ui, std::uint16_t incident, bool firstCall, Indications& indications,
                        TherapyLines& lines, std::uint16_t& indicationCount, TherapyRanges& ranges) {
  ui.status.ShowStatusLine();
  if (firstCall) {
    // After a missing file the selector is empty: nothing was read, and
    // "None reported" would claim the data says so.
    indicationCount = 0;
    ClearField(indications[1]);
    std::uint32_t block = 0;
    const bool located = ReadIndexOffset(ui, therapy::kIndex, incident, block);
    ui.status.ShowStatusLine();
    RecordFile file;
    if (!file.OpenRecordFile(ui.platform, therapy::kIndex.dataName)) {
      ShowFileNotFound(ui, therapy::kIndex.dataName);
    } else {
      ui.status.ShowStatusLine();
      if (located) indicationCount = LoadTherapies(ui, file, block, Loaded{indications, lines, ranges});
      file.CloseRecordFile();
    }
  }
  const std::uint16_t count = std::min(indicationCount, kIndicationLimit);

  Window main = ui.windows.OpenWindow(5, 0, 24, kCols - 1, true, kMainTitle);
  Window help{};
  Window selector{};
  std::uint16_t sel = 1;
  bool selectorOpen = false;
  bool marksPending = true;
  for (;;) {
    ui.status.ShowStatusLine();
    if (!selectorOpen) {
      if (count > 0) {
        help = ui.windows.OpenWindow(15, 5, 17, 74, true, "");
        ui.screen.PutString(kHelp, 0, 2, kAttrBright);
      }
      selector = ui.windows.OpenWindow(10, 20, 13, 59, true, kSelectorTitle);
      PutIndication(ui, indications, sel);
      selectorOpen = true;
    }
    if (marksPending) {
      DrawScrollMarks(ui, 1, kUpMarkCol, kDownMarkCol, sel > 1, sel < count);
      marksPending = false;
    }
    if (!ui.keyboard.KeyPressed()) continue;
    std::uint8_t key = ui.keyboard.ReadKey();
    if (key == KeyEnter) {
      if (count > 0) {
        ui.windows.RemoveWindow(selector);
        ui.windows.RemoveWindow(help);
        ZoomIndicationTitle(ui, indications[sel]);
        ShowTherapyChart(ui, lines, ranges[sel].first, ranges[sel].last);
        selectorOpen = false;
        marksPending = true;
      }
    } else if (key == KeyEsc) {
      ui.windows.RemoveWindow(selector);
      ui.windows.RemoveWindow(help);
      ui.windows.RemoveWindow(main);
      return;
    } else if (key == KeyUp) {
      if (sel > 1) --sel;
      marksPending = true;
    } else if (key == KeyDown) {
      if (sel < count) ++sel;
      marksPending = true;
    }
    if (marksPending && selectorOpen) {
      ui.screen.SetWindowCursor(0, 0);
      ui.screen.ClearEol();
      PutIndication(ui, indications, sel);
    }
  }
}

}  // namespace misadose
