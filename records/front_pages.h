// The two pages of text shown at start-up, before the main menu: a
// disclaimer about the use of the information, then a short guide to how
// it is organised. They are the program's own words about the information
// it holds; the start-up screens show them, and the reports put the
// disclaimer's warning at their top.
#pragma once

#include <array>
#include <cstddef>

#include "text/fields.h"

namespace misadose {

inline constexpr std::size_t kIntroLineWidth = 66;
inline constexpr std::size_t kIntroPageLines = 20;
using IntroLine = Chars<kIntroLineWidth>;
using IntroPage = std::array<IntroLine, kIntroPageLines>;
// The lines of a page before the blank line and the "Press any key to
// continue" prompt that end it.
inline constexpr std::size_t kIntroTextLines = kIntroPageLines - 2;

// The two pages, each line blank-padded to its full 66 characters.
const IntroPage& DisclaimerPage();
const IntroPage& GuidePage();

}  // namespace misadose
