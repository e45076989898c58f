// The suggested-management topic: a menu of measures, each beside the line
// that says when to consider it, and the text of the highlighted measure in
// a scrollable view. ManagementTopic itself is declared in topics/topics.h.
#pragma once

#include "console/ui.h"
#include <span>

#include "records/shown_lines.h"

namespace misadose {

// Draws the menu section into the current window: the measures (lines 0,
// 2, 4, ...) at column 2 and the lines that say when to consider them (1,
// 3, 5, ...) at column 40, pair k on row 2k. A last measure without its
// partner line is drawn too.
void ShowMenuColumns(Ui& ui, std::span<const ShownLine> menu);

}  // namespace misadose
