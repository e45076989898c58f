// The main menu: a drug class or single drug from a list of eleven, then,
// in the "Incident" submenu, one of the kinds of incident reported for it,
// with the agents concerned named beside the highlighted kind.
//
// Every list keeps its selection as the row of the hidden text cursor; the
// window stack saves and restores the cursor with each window, so a list
// keeps its selection while windows open and close above it.
#pragma once

#include <cstdint>

#include "console/ui.h"

namespace misadose {

// Screen rows of the first and the last class line.
inline constexpr u16 kFirstClassRow = 7;
inline constexpr u16 kLastClassRow = 17;

// Shows the main menu with line startPos (0 to 10) highlighted. Returns
// key = KeyEnter with the screen rows of the chosen class line and incident
// kind, or key = KeyEsc with classRow and kindRow unchanged. Every window
// it opened is removed on return.
void MainMenu(Ui& ui, std::uint8_t& key, u16& classRow, u16& kindRow, u16 startPos);

// The "Incident" submenu of one class line: kindRow := the screen row of
// the chosen kind, or 0 after ESC. Its windows are removed on return.
void ChooseIncidentKind(Ui& ui, u16 classRow, u16& kindRow);

// Opens the window naming the agents of a class row and kind row, its left
// frame column at `left`, and returns it in w; the caller removes it.
void ShowAgents(Ui& ui, u16 classRow, u16 kindRow, Window& w, u16 left);

}  // namespace misadose
