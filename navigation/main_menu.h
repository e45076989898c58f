// The main menu: a drug class or single drug from a list of eleven, then,
// in the "Incident" submenu, one of the kinds of incident reported for it,
// with the agents concerned named beside the highlighted kind.
#pragma once

#include <optional>

#include "console/ui.h"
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

// What the main menu returns.
struct MainMenuResult {
  std::optional<IncidentChoice> choice;  // nothing after ESC or a request for Find
  bool find = false;                     // '/', F3 or a letter: the user asked for Find
  std::optional<char> typed;             // the letter that asked for it
  int line = 0;                          // the line highlighted when the menu returned
};

// Shows the main menu with line startLine (0 to 10; beyond is held to the
// last) highlighted. Returns the class and kind chosen, nothing after ESC,
// or a request for Find. Every window it opened is removed on return. The
// "Incident" submenu offers Find over it (Ui::OffersFind); when something
// chosen there leads elsewhere (Ui::leaving), the menu returns nothing.
MainMenuResult MainMenu(Ui& ui, int startLine);

// The "Incident" submenu of one class: the kind chosen (an index into the
// class's offers), or nothing after ESC. Its windows are removed on return.
std::optional<int> ChooseIncidentKind(Ui& ui, int drugClass);

}  // namespace misadose
