// Which rows of the 25x80 screen a terminal of a given size shows.
//
// A terminal of 25 rows or more shows the whole screen in its top left
// corner. One of exactly 24 rows (the size most terminals open at, and a
// tmux pane under its status bar) shows rows 1 to 24: row 0, the status
// line with the clock, is left out, and every other row stands one row
// higher on the terminal. A smaller terminal shows none of it. This is
// the one place that knows the offset: the presenter writes rows through
// it and the mouse's rows come back through it.
#pragma once

#include <optional>

#include "console/platform.h"

namespace misadose {

struct Viewport {
  // The fewest rows and columns a terminal needs.
  static constexpr int kMinRows = kRows - 1;
  static constexpr int kMinCols = kCols;

  bool fits = true;  // the terminal is large enough
  int firstRow = 0;  // the screen row on the terminal's top row

  static constexpr Viewport ForTerminal(int rows, int cols) {
    Viewport v;
    v.fits = rows >= kMinRows && cols >= kMinCols;
    v.firstRow = v.fits && rows < kRows ? kRows - rows : 0;
    return v;
  }

  // Whether a screen row is on the terminal, and where.
  constexpr bool Shows(int screenRow) const { return fits && screenRow >= firstRow && screenRow < kRows; }
  constexpr int TerminalRow(int screenRow) const { return screenRow - firstRow; }

  // The screen cell under a terminal cell; none outside the screen.
  constexpr std::optional<MouseEvent> OnScreen(MouseEvent::Action action, int terminalRow, int terminalCol) const {
    const int row = terminalRow + firstRow;
    if (!fits || terminalRow < 0 || row >= kRows || terminalCol < 0 || terminalCol >= kCols) return std::nullopt;
    return MouseEvent{action, row, terminalCol};
  }

  friend constexpr bool operator==(const Viewport&, const Viewport&) = default;
};

}  // namespace misadose
