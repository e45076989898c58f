// What the program's screens look like from outside, for the end-to-end
// tests and the benchmarks.
#pragma once

#include <string>

#include "tests/support/pty_terminal.h"
#include "tests/support/text.h"

namespace misadose::testing {

// The framed title bar, rows 1 to 3, columns 0 to 35.
inline const std::string kTitleBarTop = "╔" + Repeat("═", 34) + "╗";
inline const std::string kTitleBarText = "║ Antineoplastic medication errors ║";
inline const std::string kTitleBarBottom = "╚" + Repeat("═", 34) + "╝";
// Row 24 under the main menu and the topic menu: the dim hint of Find.
inline const std::string kFindHintRow = "  F1 keys   / or type a name to find" + std::string(44, ' ');

// The title bar stands in its frame on rows 1 to 3.
bool ShowsTitleBar(const PtyTerminal& t);
// The main screen: the title bar, and the shaded background on rows 1 to
// 23 around it.
bool ShowsMainScreen(const PtyTerminal& t);
// Row 0 holds a date and a time ("March 7, 1995" and " 9:05:07").
bool ShowsStatusLine(const PtyTerminal& t);
// The first complete picture after start: the title screen's shaded
// triangle, reaching row 24 columns 77-78, or (without a title screen) the
// background with row 23 fully shaded.
bool ShowsFirstFrame(const PtyTerminal& t);
// Attribute 0x07 as the terminal shows it: light grey on black (palette 7
// on 0), neither bold nor reversed nor blinking.
bool IsLightGreyOnBlack(const CellStyle& s);
// A few cells of the main screen (status line, frame, title, background)
// stand in light grey on black.
bool ShowsNormalColours(const PtyTerminal& t);
// A page that waits for "any key".
bool ShowsKeyPrompt(const PtyTerminal& t);

// The program's attributes over `width` cells of a row, one letter a cell:
// '.' normal (light grey on black), '#' emphasis (bright white on black),
// 'R' the selection bar (black on light grey), '0' blanked (black on
// black), '?' anything else.
std::string Attrs(const PtyTerminal& t, int row, int col, int width);

// From start to the main screen: waits through the title screen and sends
// one key (a space) to each "Press any key to continue" page. Returns false
// if the main screen has not appeared within the timeout. `isMainScreen`
// tells the main screen for terminals that draw it differently.
bool PassFrontMatter(PtyTerminal& t, milliseconds timeout = milliseconds(20'000),
                     bool (*isMainScreen)(const PtyTerminal&) = ShowsMainScreen);

}  // namespace misadose::testing
