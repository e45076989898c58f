// The title screen shown once at start-up, before any window is open.
#pragma once

#include <string_view>

#include "console/ui.h"

namespace misadose {

// The maker's notice: the last line of the title screen and the title of the
// disclaimer window. It must fit inside the title screen's final box, whose
// inside runs to column 52, starting at column 13.
inline constexpr std::string_view kMakersNotice = "(c) 2026 MISADOSE developers";
static_assert(13 + kMakersNotice.size() - 1 <= 52);

// Shaded background, a box growing out of the middle in three steps, the
// final box with the program's subject, product line and maker's notice;
// leaves the cursor at row 24, column 0 and returns after three seconds.
void ShowTitleScreen(Ui& ui);

}  // namespace misadose
