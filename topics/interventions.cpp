// Topic 3: the therapies reported for an incident, grouped by indication.
// A one-line selector picks the indication; its therapy lines are then
// charted under the time scale.
#include <algorithm>

#include "console/modal.h"
#include "console/pick_list.h"
#include "console/scroll_view.h"
#include "records/interventions.h"
#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/key_help.h"
#include "topics/timelines.h"
#include "topics/topics.h"

namespace misadose {

namespace {

constexpr Rect kMainWindow{5, 0, 24, kCols - 1};
constexpr Rect kHelpWindow{15, 5, 17, 74};
constexpr Rect kSelectorWindow{10, 20, 13, 59};
constexpr auto kMainTitle = "Reported interventions══════════════════════ESC returns"_cp;
constexpr auto kSelectorTitle = "Indications═════Scroll to view"_cp;
constexpr std::string_view kHelp = "Press [Enter] to view the reported therapies for this indication.";
constexpr int kMarksRow = 1;
constexpr int kUpMarkCol = 16;
constexpr int kDownMarkCol = 20;
// The selector shows one indication; PgUp and PgDn move ten.
constexpr int kSelectorPage = 10;
// The row of the selector's one line.
constexpr Rect kSelectorLine{kSelectorWindow.top + 1, kSelectorWindow.left + 1, kSelectorWindow.top + 1,
                             kSelectorWindow.right - 1};

class InterventionsScreen {
 public:
  InterventionsScreen(Ui& ui, const InterventionTable& table)
      : ui_(ui),
        table_(table),
        count_(std::clamp(table.count, 0, table.indications.size())),
        pick_(count_, 0, PickList::Ends::kStop, kSelectorPage) {}

  void Run(std::optional<TopicPlace> at) {
    ScopedWindow main(ui_.windows, kMainWindow, true, kMainTitle);
    // Opened at an indication, or at one of its therapy lines (whose chart
    // then shows first, as after Enter).
    const bool atIndication = at && (at->in == TopicPlace::In::kIndication || at->in == TopicPlace::In::kTherapy) &&
                              pick_.Select(at->part);
    OpenSelector();
    if (atIndication && at->in == TopicPlace::In::kTherapy) ShowChart(at->line);
    RunModal(
        ui_,
        [&](const Input& in) {
          const KeyStroke key = ClickedRow(in, kSelectorLine) ? KeyStroke(keys::kEnter) : KeyOf(in, kSelectorWindow);
          switch (key.Code()) {
            case KeyEnter:
              if (count_ > 0) ShowChart(-1);
              return Step::kStay;
            case KeyEsc:
              selector_.Remove();
              help_.Remove();
              return Step::kDone;
            default:
              if (pick_.Move(key)) {
                ui_.screen.SetWindowCursor(0, 0);
                ui_.screen.ClearEol();
                PutIndication();
                DrawMarks();
              }
              return Step::kStay;
          }
        },
        help::kIndications);
  }

 private:
  // The chart of the indication chosen, with `focus` (a therapy line, or
  // -1) highlighted; then the selector again.
  void ShowChart(int focus) {
    selector_.Remove();
    help_.Remove();
    ZoomIndicationTitle(ui_, table_.indications[pick_.Selected()]);
    ShowTherapyChart(ui_, table_.lines, table_.ranges[pick_.Selected()], focus);
    OpenSelector();
  }

  void OpenSelector() {
    if (count_ > 0) {
      help_ = ScopedWindow(ui_.windows, kHelpWindow, true);
      ui_.screen.PutString(kHelp, 0, 2, kAttrBright);
    }
    selector_ = ScopedWindow(ui_.windows, kSelectorWindow, true, kSelectorTitle);
    PutIndication();
    DrawMarks();
  }

  void PutIndication() { ui_.screen.PutString(table_.indications[pick_.Selected()], 0, 1, kAttrNormal); }

  void DrawMarks() {
    DrawScrollMarks(ui_.screen, kMarksRow, kUpMarkCol, kDownMarkCol, !pick_.AtFirst(), !pick_.AtLast());
  }

  Ui& ui_;
  const InterventionTable& table_;
  const int count_;
  PickList pick_;
  ScopedWindow help_, selector_;
};

}  // namespace

void InterventionsTopic(Ui& ui, const InterventionTable& table, std::optional<TopicPlace> at) {
  InterventionsScreen(ui, table).Run(at);
}

}  // namespace misadose
