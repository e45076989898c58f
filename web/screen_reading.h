// What the page says about the screen beside its picture, read from the
// cells alone (as a sighted user reads them): the titles set in the frames
// of the windows, the highlighted line, the incident whose title box shows,
// and the sentence a screen reader is given when the picture changes.
#pragma once

#include <string>
#include <vector>

#include "console/display.h"

namespace misadose {

// The texts set in the top borders of the framed windows ("Main Menu"),
// top to bottom and left to right, each once; a border that carries
// several texts ("Case characteristics", "Cursor keys scroll") gives each.
std::vector<std::string> FrameTitles(const ScreenCells& cells);

// The highlighted line: the longest run of cells in the selection bar's
// attribute, as UTF-8 without the blanks around it; empty when none shows.
std::string HighlightedLine(const ScreenCells& cells);

// The incident (1 to 19) whose title shows in a title box (over the topic
// menu, or at the top right over a topic); 0 when none does.
int IncidentOnScreen(const ScreenCells& cells);

// What a screen reader is told when the picture goes from `before` to
// `after`: the window titles that came, then the highlighted line when it
// changed or new windows came; when neither, the first line that changed
// below the status line (the line a list moved to). A line on row 24 that
// says data files are damaged, when it comes, is said after the rest.
// Empty when nothing worth saying changed (the clock alone).
std::string Announcement(const ScreenCells& before, const ScreenCells& after);

// Row `row` as UTF-8, without the blanks, shading and frame lines at its
// ends.
std::string RowText(const ScreenCells& cells, int row);

}  // namespace misadose
