// The disclaimer and the guide to how the information is organised
// (records/front_pages.h), shown at start-up over the shaded background,
// one page after the other.
#pragma once

#include "console/ui.h"
#include "records/front_pages.h"

namespace misadose {

// Shows the disclaimer, waits for a key, shows the guide, waits for a key,
// and removes its window.
void ShowIntroPages(Ui& ui);

}  // namespace misadose
