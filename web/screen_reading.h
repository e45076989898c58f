// What the page says about the screen beside its picture, read from the
// cells alone (as a sighted user reads them): the titles set in the frames
// of the windows, the highlighted line, the incident whose title box shows,
// and the sentence a screen reader is given when the picture changes.
#pragma once

#include <array>
#include <cstdint>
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
// `after`. A window that opens: its title, then the highlighted line of a
// menu, or the whole text of a page (the disclaimer, the key help, a
// management text, the case window's labels with their values). Find: its
// result line and the match highlighted, whenever either changes. A
// highlight that moves: the line it moved to. A window scrolled: the lines
// that came into view. Frame lines, shading and the arrows used as marks
// are never said. A line on row 24 that says data files are damaged, when
// it comes, is said after the rest. Empty when nothing worth saying
// changed (the clock alone).
std::string Announcement(const ScreenCells& before, const ScreenCells& after);

// Row `row` as UTF-8, without the blanks, shading and frame lines at its
// ends.
std::string RowText(const ScreenCells& cells, int row);

// What the window on top holds, as readable text for a narrow screen: the
// texts in its top border, each row inside it, which row is highlighted,
// the incident whose title box shows and the hint of row 24.
struct ReadingLine {
  int row = 0;  // of the screen, where a tap on the line clicks
  int col = 0;  // the line's first character
  std::string text;
  bool highlighted = false;
  friend bool operator==(const ReadingLine&, const ReadingLine&) = default;
};
struct Reading {
  std::string title;
  std::string incident;
  std::vector<ReadingLine> lines;
  bool menu = false;  // a line is highlighted: the lines are choices
  std::string hint;
};

// When each cell last changed (a count of showings), where it is known.
using CellAges = std::array<std::uint32_t, kCells>;

// The window on top is the whole frame (four corners and sides in place)
// that holds no other whole frame; of those, one with a highlighted line
// before one without, then the one whose corner was drawn last (a menu
// opened beside another whose highlight stays), then, of menus, the one
// further right (a menu opens to the right of the one it came from), then
// the largest. With no whole frame, every row below the status
// line. A line that carries a timeline under the window's time scale is
// read as its times ("onset 2h, stop 30h"); the scale's own row is left
// out, and so are rows of frame lines alone.
Reading TopWindow(const ScreenCells& cells, const CellAges* ages = nullptr);

}  // namespace misadose
