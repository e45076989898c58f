// What the toxicity and intervention screens draw around the timelines that
// the data lines carry: the time scale, the chart of one indication's
// therapy lines, and the animation that announces an indication.
#pragma once

#include <cstdint>
#include <span>

#include "console/ui.h"
#include "topics/buffers.h"

namespace misadose {

// Clears `scale` to NULs and stores the 45 characters of the time scale in
// its first elements (as many as fit), so that a longer array ends with a
// NUL after "60d" and a 45-element one is full.
void BuildTimeScale(std::span<char> scale);

// Shows lines first..last of `lines` (1 <= first <= last <= 500) under the
// time scale in the current window, twelve at a time, scrolled by the cursor
// keys; returns on ESC with the window's interior blank.
void ShowTherapyChart(Ui& ui, const TherapyLines& lines, std::uint16_t first, std::uint16_t last);

// Three frames moving up and left in the current window, then the name in a
// small box at its top left: rows 0 to 3, columns 2 to length + 5.
void ZoomIndicationTitle(Ui& ui, const IndicationName& name);

}  // namespace misadose
