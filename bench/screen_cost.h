// What a change of the emulated screen costs at the least, in bytes sent to
// an xterm-like terminal, for comparing with what the program really sent.
//
// The cost model:
// - A cell has changed when its character or its rendition (colours, bold,
//   reverse, blink) differs; an empty cell and a blank in the same
//   rendition are the same cell.
// - Changed cells are written row by row, left to right. Each character
//   costs its UTF-8 bytes.
// - A run of changed cells on a row costs one cursor move to its first
//   cell, unless the unchanged cells between it and the run before it on
//   the same row are cheaper to write over again (their characters and any
//   rendition changes) than to move over.
// - A cursor move costs the shortest single sequence that gets there from
//   where the cursor stands after the last cell written: CUP "ESC [ r ; c H"
//   (with "1" parameters left out: "ESC [ H", "ESC [ r H"), CHA "ESC [ c G"
//   on the same row, VPA "ESC [ r d" in the same column, CUF/CUB/CUU/CUD
//   "ESC [ n C" and so on ("ESC [ C" for one), BS for one column back, CR
//   for the first column of the same row. Before the first run, and after
//   a write in the last column (the cursor waits to wrap there), the cursor
//   is taken to be lost, so only CUP counts.
// - A rendition change costs the shortest SGR sequence "ESC [ p;p;... m"
//   from the rendition in force: either the parameters for what differs
//   ("30"-"37", "90"-"97" or "38;5;n" for a foreground, "39" for the
//   default one, the same with 40/100/48/49 for backgrounds, "1"/"22",
//   "7"/"27", "5"/"25"), or a reset ("ESC [ m", or "0" in front of the
//   rest) followed by whatever is not the default.
// - The terminal starts in its default rendition and is left in it, so the
//   way back at the end counts too.
// - No erase, repeat, scroll or insert/delete sequences: a program that
//   uses them can send less than this "minimum".
#pragma once

#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"

namespace misadose::testing {

struct EmulatedCell {
  std::string text;  // UTF-8; an empty cell is a blank
  CellStyle style;
};
using EmulatedScreen = std::vector<EmulatedCell>;  // row by row

EmulatedScreen Snapshot(const PtyTerminal& t);

struct UpdateCost {
  int changedCells = 0;
  int runs = 0;         // runs of changed cells, after joining runs over short gaps
  int textBytes = 0;    // characters written, gaps included
  int moveBytes = 0;    // cursor moves
  int renditionBytes = 0;
  int Total() const { return textBytes + moveBytes + renditionBytes; }
};

// The cheapest way, in the model above, from `before` to `after` (two
// screens of the same size, `cols` columns wide).
UpdateCost CheapestUpdate(const EmulatedScreen& before, const EmulatedScreen& after, int cols);

// The rows that differ between two screens, for reports.
std::vector<int> ChangedRows(const EmulatedScreen& before, const EmulatedScreen& after, int cols);

}  // namespace misadose::testing
