// Topic 3: the therapies reported for an incident, grouped by indication.
// A one-line selector picks the indication; its therapy lines are then
// charted under the time scale. Both come from the topic's shown lines.
#include <algorithm>

#include "console/modal.h"
#include "console/pick_list.h"
#include "console/scroll_view.h"
#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/key_help.h"
#include "topics/timelines.h"
#include "topics/topics.h"

namespace misadose {

namespace {

constexpr Rect kMainWindow{5, 0, 24, kCols - 1};
// The charts draw a therapy line's shown part across the whole interior.
static_assert(kTherapyLineShown == kMainWindow.Width() - 2);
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
  InterventionsScreen(Ui& ui, const TopicLines& topic)
      : ui_(ui),
        topic_(topic),
        count_(static_cast<int>(std::count_if(topic.lines.begin(), topic.lines.end(), [](const ShownLine& line) {
          return line.place.in == TopicPlace::In::kIndication;
        }))),
        pick_(count_, 0, PickList::Ends::kStop, kSelectorPage) {}

  Ended Run(std::optional<TopicPlace> at, FindOver* find) {
    find_ = find;
    ScopedWindow main(ui_.windows, kMainWindow, true, kMainTitle);
    // Opened at an indication, or at one of its therapy lines (whose chart
    // then shows first, as after Enter).
    const bool atIndication = at && (at->in == TopicPlace::In::kIndication || at->in == TopicPlace::In::kTherapy) &&
                              pick_.Select(at->part);
    OpenSelector();
    if (atIndication && at->in == TopicPlace::In::kTherapy && ShowChart(at->line) == Ended::kLeft) {
      return Ended::kLeft;
    }
    const Ended ended = RunModal(
        ui_,
        [&](const Input& in) {
          const KeyStroke key = ClickedRow(in, kSelectorLine) ? KeyStroke(keys::kEnter) : KeyOf(in, kSelectorWindow);
          switch (key.Code()) {
            case KeyEnter:
              if (count_ > 0 && ShowChart(-1) == Ended::kLeft) {
                left_ = true;
                return Step::kDone;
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
        },
        help::kIndications, find_);
    return left_ ? Ended::kLeft : ended;
  }

 private:
  // The chart of the indication chosen, with `focus` (a therapy line, or
  // -1) highlighted; then the selector again, unless Find over the chart
  // led elsewhere.
  Ended ShowChart(int focus) {
    selector_.Remove();
    help_.Remove();
    ZoomIndicationTitle(ui_, Indication());
    if (ShowTherapyChart(ui_, topic_.Part(TopicPlace::In::kTherapy, pick_.Selected()), focus, find_) == Ended::kLeft) {
      return Ended::kLeft;
    }
    OpenSelector();
    return Ended::kBack;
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

  // The name of the indication chosen; without any, what the list says
  // instead.
  std::string_view Indication() const {
    const std::span<const ShownLine> name = topic_.Part(TopicPlace::In::kIndication, pick_.Selected());
    if (!name.empty()) return name.front().Shown();
    return topic_.page.empty() ? std::string_view() : std::string_view(topic_.page.front());
  }

  void PutIndication() { ui_.screen.PutString(Indication(), 0, 1, kAttrNormal); }

  void DrawMarks() {
    DrawScrollMarks(ui_.screen, kMarksRow, kUpMarkCol, kDownMarkCol, !pick_.AtFirst(), !pick_.AtLast());
  }

  Ui& ui_;
  const TopicLines& topic_;
  const int count_;
  PickList pick_;
  ScopedWindow help_, selector_;
  FindOver* find_ = nullptr;
  bool left_ = false;  // Find over the chart led elsewhere
};

}  // namespace

Ended InterventionsTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at, FindOver* find) {
  return InterventionsScreen(ui, topic).Run(at, find);
}

}  // namespace misadose
