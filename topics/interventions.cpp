// Topic 3: the therapies reported for an incident, grouped by indication.
// A one-line selector picks the indication; its therapy lines are then
// charted under the time scale. Loaded on the first visit per incident;
// later visits show what was kept.
#include <algorithm>

#include "console/modal.h"
#include "console/pick_list.h"
#include "console/scroll_view.h"
#include "records/interventions.h"
#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/not_found.h"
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

class InterventionsScreen {
 public:
  InterventionsScreen(Ui& ui, const InterventionTable& table)
      : ui_(ui),
        table_(table),
        count_(std::clamp(table.count, 0, table.indications.size())),
        pick_(count_, 0, PickList::Ends::kStop) {}

  void Run() {
    ScopedWindow main(ui_.windows, kMainWindow, true, kMainTitle);
    OpenSelector();
    RunModal(ui_, [&](KeyStroke key) {
      switch (key.Code()) {
        case KeyEnter:
          if (count_ > 0) {
            selector_.Remove();
            help_.Remove();
            ZoomIndicationTitle(ui_, table_.indications[pick_.Selected()]);
            ShowTherapyChart(ui_, table_.lines, table_.ranges[pick_.Selected()]);
            OpenSelector();
          }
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
    });
  }

 private:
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

void InterventionsTopic(Ui& ui, const DataFiles& files, int incident, bool load, InterventionTable& table) {
  if (load) ShowMissingFiles(ui, ReadInterventions(files, incident, table));
  InterventionsScreen(ui, table).Run();
}

}  // namespace misadose
