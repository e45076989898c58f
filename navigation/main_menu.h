// The main menu: a drug class or single drug from a list of eleven, then,
// in the "Incident" submenu, one of the kinds of incident reported for it,
// with the agents concerned named beside the highlighted kind.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "console/modal.h"
#include "console/pick_list.h"
#include "console/ui.h"
#include "navigation/find_keys.h"
#include "records/catalogue.h"

namespace misadose {

// What the main menu chose: a class and one of the kinds offered for it.
struct IncidentChoice {
  int drugClass = 0;  // index into DrugClasses(), the main menu's line
  int offer = 0;      // index into that class's offers, the submenu's line
  const DrugClass& Class() const { return DrugClasses()[static_cast<std::size_t>(drugClass)]; }
  const Offer& Chosen() const { return Class().offers[static_cast<std::size_t>(offer)]; }
  int Incident() const { return Chosen().incident; }
  friend bool operator==(const IncidentChoice&, const IncidentChoice&) = default;
};

// Something chosen in Find over the "Incident" submenu: it leads
// elsewhere, and the one who offered Find holds it.
struct LeftForFind {};

// What the main menu returns: a class and one of its kinds, a request for
// Find, a choice made in Find over the submenu, or ESC.
using MainMenuOutcome = std::variant<IncidentChoice, FindAsked, LeftForFind, Back>;

// The main menu, which keeps its highlight from one showing to the next.
class MainMenu {
 public:
  // The menu with line `line` (0 to 10; beyond is held to the last)
  // highlighted when it first shows.
  explicit MainMenu(int line = 0) : pick_(kClassCount, line, PickList::Ends::kWrap) {}

  // Shows the menu with the highlight where it was left and waits for a
  // choice. Every window it opened is removed on return. The "Incident"
  // submenu offers `find` over it, where given.
  MainMenuOutcome Run(Ui& ui, FindOver* find = nullptr);

  int Line() const { return pick_.Selected(); }
  // A note beside the Find hint on row 24 (that data files are damaged),
  // or none.
  void SetNote(std::string note) { note_ = std::move(note); }
  // Where the highlight stands when the menu shows next.
  void Highlight(int line) { pick_ = PickList(kClassCount, line, PickList::Ends::kWrap); }

 private:
  PickList pick_;
  std::string note_;
};

// The "Incident" submenu of one class: the kind chosen (an index into the
// class's offers), or nothing after ESC. Its windows are removed on return.
std::optional<int> ChooseIncidentKind(Ui& ui, int drugClass);

}  // namespace misadose
