// What the toxicity and intervention screens draw around the timelines that
// the data lines carry: the time scale, the chart of one indication's
// therapy lines, and the animation that announces an indication.
#pragma once

#include <span>
#include <string_view>

#include "console/modal.h"
#include "console/ui.h"
#include "records/shown_lines.h"
#include "records/time_scale.h"

namespace misadose {

// Clears `scale` to NULs and stores the 45 characters of the time scale in
// its first elements (as many as fit), so that a longer array ends with a
// NUL after "60d" and a 45-element one is full.
void BuildTimeScale(std::span<char> scale);

// Shows one indication's therapy lines (their places numbered on from the
// first's) under the time scale in the current window, twelve at a time,
// scrolled by the cursor keys; returns on ESC with the window's interior
// blank. With `focus` (the place number of one of them) the chart opens
// with that line in view and highlighted. It offers `find` over it, where
// given, and returns how it ended (kLeft: at once, the interior as it was).
Ended ShowTherapyChart(Ui& ui, std::span<const ShownLine> lines, int focus = -1, FindOver* find = nullptr);

// Three frames moving up and left in the current window, then the name in a
// small box at its top left: rows 0 to 3, columns 2 to length + 5.
void ZoomIndicationTitle(Ui& ui, std::string_view name);

}  // namespace misadose
