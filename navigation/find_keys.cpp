/*
 * Opens an unframed window on the bottom row, writes the hint there and returns the handle that
 * keeps it open.
 */
#include "navigation/find_keys.h"

#include <string_view>

namespace misadose {

namespace {
constexpr Rect kHintRow{kRows - 1, 0, kRows - 1, kCols - 1};
constexpr int kHintCol = 2;
constexpr std::string_view kHint = "F1 keys   / or type a name to find";
}  // namespace

ScopedWindow FindHintLine(Ui& ui, std::string_view note) {
  ScopedWindow line(ui.windows, kHintRow, false);
  ui.screen.PutString(kHint, 0, kHintCol, kAttrDim);
  // Cut so that a long note cannot run past the last column.
  if (!note.empty()) ui.screen.PutString(note.substr(0, kHintNoteWidth), 0, kHintNoteCol, kAttrBright);
  return line;
}

}  // namespace misadose
