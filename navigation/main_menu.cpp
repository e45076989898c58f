#include "navigation/main_menu.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/modal.h"
#include "console/windows.h"
#include "navigation/find_keys.h"
#include "text/fields.h"

namespace misadose {

namespace {

// The menu window; class line i stands on its window row i, screen row
// 7 + i. The help and exit boxes sit below it.
constexpr Rect kMenuWindow{6, 0, 18, 23};
constexpr Rect kHelpBox{21, 17, 23, 62};
constexpr Rect kExitBox{21, 0, 23, 15};
constexpr int kFirstClassRow = kMenuWindow.top + 1;
constexpr int kClassCol = 2;
static_assert(kMenuWindow.Height() - 2 == kClassCount);

// The submenu stands beside the menu, its first kind level with the chosen
// class line; the agents window beside the submenu.
constexpr Rect kEscBox{21, 0, 23, 15};
constexpr int kKindsLeft = 25;
constexpr int kKindCol = 1;
constexpr int kAgentCol = 1;

constexpr std::array<std::string_view, 7> kMenuHelp = {
    "Up, Down     move the highlight",
    "PgUp, Home   the first line; PgDn, End the last",
    "The wheel    moves as Up and Down do",
    "Enter        the kinds of incident reported (or a click)",
    "/ or F3      Find a drug, a class, a kind or any word",
    "A letter     Find, with that letter typed",
    "ESC          ends the program",
};
constexpr std::array<std::string_view, 6> kKindHelp = {
    "Up, Down     move the highlight",
    "PgUp, Home   the first kind; PgDn, End the last",
    "The wheel    moves as Up and Down do",
    "Enter        the topics of the incident (or a click)",
    "/ or F3      Find a drug, a class, a kind or any word",
    "ESC          back to the main menu",
};

// Menu texts are held in 80-character fields, trailing blanks removed.
Chars<80> MenuText(std::string_view text) {
  Chars<80> field{};
  Assign(field, text);
  TrimRight(field);
  return field;
}

// The longest kind offered for a class, as the submenu shows it.
int LongestKind(const DrugClass& c) {
  std::size_t n = 0;
  for (const Offer& o : c.offers) n = std::max(n, Length(MenuText(KindName(o.kind))));
  return static_cast<int>(n);
}

const DrugClass& ClassAt(int i) { return DrugClasses()[static_cast<std::size_t>(i)]; }

// Writes class line i in the menu window.
void PutClassLine(Ui& ui, int i, std::uint8_t attr) {
  ui.screen.PutString(MenuText(ClassAt(i).name), i, kClassCol, attr);
}

// The window naming the agents of one kind, beside the kind window.
ScopedWindow ShowAgents(Ui& ui, int classRow, const Offer& offer, int left) {
  std::size_t longest = 0;
  for (std::string_view a : offer.agents) longest = std::max(longest, Length(MenuText(a)));
  const int count = static_cast<int>(offer.agents.size());
  ScopedWindow w(ui.windows, Rect{classRow - 1, left, classRow + count, left + static_cast<int>(longest) + 3}, true);
  for (int i = 0; i < count; ++i) {
    ui.screen.PutString(MenuText(offer.agents[static_cast<std::size_t>(i)]), i, kAgentCol, kAttrNormal);
  }
  return w;
}

// What the "Incident" submenu ended with: a kind chosen, ESC, or a match
// chosen in Find over it (kLeft).
struct KindOutcome {
  std::optional<int> kind;
  Ended ended = Ended::kBack;
};

class KindMenu {
 public:
  KindMenu(Ui& ui, int drugClass, FindOver* find)
      : ui_(ui),
        find_(find),
        class_(ClassAt(drugClass)),
        classRow_(kFirstClassRow + drugClass),
        count_(static_cast<int>(class_.offers.size())),
        longest_(LongestKind(class_)),
        pick_(count_, 0, PickList::Ends::kWrap) {}

  KindOutcome Run() {
    ScopedWindow escBox(ui_.windows, kEscBox, true);
    ui_.screen.PutString("ESC returns.", 0, 1, kAttrBright);
    const Rect kindWindow{classRow_ - 1, kKindsLeft, classRow_ + count_, kKindsLeft + 3 + longest_};
    kinds_ = ScopedWindow(ui_.windows, kindWindow, true, "Incident");
    for (int j = 0; j < count_; ++j) PutKind(j, kAttrNormal);
    PutKind(0, kAttrSelected);
    ShowAgentsIfDue();
    std::optional<int> chosen;
    const Rect kindLines{classRow_, kKindsLeft + 1, classRow_ + count_ - 1, kKindsLeft + 2 + longest_};
    const Ended ended = RunModal(
        ui_,
        [&](const Input& in) {
          // A click on a kind highlights it and chooses it, as Enter does;
          // other mouse events than the wheel over the kinds do nothing.
          const std::optional<int> clicked = ClickedRow(in, kindLines);
          const KeyStroke key = clicked ? KeyStroke(keys::kEnter) : KeyOf(in, kindWindow);
          if (!clicked && !in.IsKey() && key.Code() == 0) return Step::kStay;
          return OnKey(key, clicked, chosen);
        },
        kKindHelp, find_);
    agents_.Remove();
    kinds_.Remove();
    return {chosen, ended};
  }

 private:
  // `clicked`: the kind a click chose, which the highlight moves to first.
  Step OnKey(KeyStroke key, std::optional<int> clicked, std::optional<int>& chosen) {
    if (agents_.IsOpen() && count_ > 1) {
      if (!class_.SameAgentsForEveryKind()) {
        // A kind of its own agents: the window is built again for the
        // kind the highlight moves to.
        agents_.Remove();
      } else {
        // The agents are the same for every kind: keep the window and go
        // back to the kind list without repainting.
        ui_.windows.SelectWindow(kinds_.handle(), false);
      }
    }
    if (count_ > 1) {
      const int from = pick_.Selected();
      if (pick_.Move(key) || (clicked && pick_.Select(*clicked) && from != pick_.Selected())) {
        PutKind(from, kAttrNormal);
        PutKind(pick_.Selected(), kAttrSelected);
      }
    }
    switch (key.Code()) {
      case KeyEnter:
        chosen = pick_.Selected();
        return Step::kDone;
      case KeyEsc:
        return Step::kDone;
      default:
        ShowAgentsIfDue();
        return Step::kStay;
    }
  }

  void PutKind(int j, std::uint8_t attr) {
    ui_.screen.PutString(MenuText(KindName(class_.offers[static_cast<std::size_t>(j)].kind)), j, kKindCol, attr);
  }

  void ShowAgentsIfDue() {
    const Offer& offer = class_.offers[static_cast<std::size_t>(pick_.Selected())];
    if (offer.agents.empty() || agents_.IsOpen()) return;
    agents_ = ShowAgents(ui_, classRow_, offer, kKindsLeft + 5 + longest_);
  }

  Ui& ui_;
  FindOver* find_;
  const DrugClass& class_;
  const int classRow_;
  const int count_;
  const int longest_;
  PickList pick_;
  ScopedWindow kinds_;
  ScopedWindow agents_;
};

}  // namespace

MainMenuOutcome MainMenu::Run(Ui& ui, FindOver* find) {
  ScopedWindow helpBox(ui.windows, kHelpBox, true);
  ui.screen.PutString("The cursor keys scroll. [Enter] selection.", 0, 1, kAttrBright);
  ScopedWindow exitBox(ui.windows, kExitBox, true);
  ui.screen.PutString("ESC exits.", 0, 2, kAttrBright);
  // Under the menu in the stack, as it is again after the submenu.
  ScopedWindow hint = FindHintLine(ui, note_);
  ScopedWindow menu(ui.windows, kMenuWindow, true, "Main Menu");
  for (int i = 0; i < kClassCount; ++i) PutClassLine(ui, i, kAttrNormal);

  PutClassLine(ui, pick_.Selected(), kAttrSelected);
  MainMenuOutcome outcome = Back{};
  const Rect classLines{kFirstClassRow, kMenuWindow.left + 1, kFirstClassRow + kClassCount - 1, kMenuWindow.right - 1};
  RunModal(
      ui,
      [&](const Input& in) {
        const std::optional<KeyStroke> input =
            MenuInput(pick_, in, kMenuWindow, classLines, [&](int i, std::uint8_t attr) { PutClassLine(ui, i, attr); });
        if (!input) return Step::kStay;
        const KeyStroke key = *input;
        if (AsksForFind(key) || TypedLetter(key)) {
          outcome = FindAsked{TypedLetter(key)};
          return Step::kDone;
        }
        switch (key.Code()) {
          case KeyEnter: {
            // The submenu's screen is as described: no hint under it.
            hint.Remove();
            const KindOutcome kind = KindMenu(ui, pick_.Selected(), find).Run();
            if (kind.kind) {
              outcome = IncidentChoice{pick_.Selected(), *kind.kind};
              return Step::kDone;
            }
            if (kind.ended == Ended::kLeft) {
              outcome = LeftForFind{};
              return Step::kDone;
            }
            hint = FindHintLine(ui, note_);
            ui.windows.SelectWindow(menu.handle(), false);
            return Step::kStay;
          }
          case KeyEsc:
            return Step::kDone;
          default:
            return Step::kStay;
        }
      },
      kMenuHelp);
  return outcome;
}

std::optional<int> ChooseIncidentKind(Ui& ui, int drugClass) {
  if (drugClass < 0 || drugClass >= kClassCount) return std::nullopt;
  return KindMenu(ui, drugClass, nullptr).Run().kind;
}

}  // namespace misadose
