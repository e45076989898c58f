// Drawing pieces shared by the title screen and two topics: a double-line
// box made of strings, a wait of some milliseconds by the clock, and the
// shrinking-box heading. All of it draws with PutString relative to the
// current window.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/ui.h"

namespace misadose {

// erase false: a double-line box on the rectangle (window-relative), its
// inside blank in 0x07. erase true: blanks the box's rows in 0x00, from its
// left column over two columns more than the box's inside.
void DrawBox(Ui& ui, Rect box, bool erase);

// Waits ms milliseconds by the clock (ms below one minute), also across the
// end of a minute.
void Delay(Ui& ui, int ms);

// Shrinking boxes over the current window, ending with `text` in a small box
// at its top left: box rows 0 to 3, columns 2 to length + 5, text at row 1,
// column 4. `bottom` is the row the animation starts from.
void HeadingEffect(Ui& ui, std::string_view text, int bottom);
template <std::size_t N>
void HeadingEffect(Ui& ui, const std::array<char, N>& text, int bottom) {
  HeadingEffect(ui, std::string_view(text.data(), N), bottom);
}

}  // namespace misadose
