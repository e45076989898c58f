// The disclaimer and the guide to how the information is organised, shown
// at start-up over the shaded background, one page after the other.
#pragma once

#include <array>
#include <string_view>

#include "console/ui.h"
#include "text/fields.h"

namespace misadose {

inline constexpr std::size_t kIntroLineWidth = 66;
inline constexpr std::size_t kIntroPageLines = 20;
using IntroLine = Chars<kIntroLineWidth>;
using IntroPage = std::array<IntroLine, kIntroPageLines>;

// The two pages, each line blank-padded to its full 66 characters.
const IntroPage& DisclaimerPage();
const IntroPage& GuidePage();

// Shows the disclaimer, waits for a key, shows the guide, waits for a key,
// and removes its window.
void ShowIntroPages(Ui& ui);

}  // namespace misadose
