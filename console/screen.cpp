/*
 * Stores text and blanks as cells of a Display. Cursor-based output works at the display's cursor,
 * which SetCursor does not hold inside the window or the screen, so the writes test their range
 * themselves. WriteChar goes through WriteCell and ScrollUp and wraps within window_, while
 * PutString and PutLine build a run of cells in memory and hand it to CopyToScreen, which counts
 * in cell indexes and knows no window.
 */
#include "console/screen.h"

#include <algorithm>
#include <array>

namespace misadose {

namespace {
constexpr int kLastRow = kRows - 1;
constexpr int kLastCol = kCols - 1;
int NotNegative(int v) { return v < 0 ? 0 : v; }
}  // namespace

void Screen::SetCursor(int row, int col) { display_.SetCursor(NotNegative(row), NotNegative(col)); }

void Screen::SetWindowCursor(int row, int col) {
  // With a window of rows 6 to 15, row 30 gives 36 and is lowered to 15, and row -1 counts as 0
  // and gives 6.
  int r = std::min(NotNegative(row) + window_.top, window_.bottom);
  int c = std::min(NotNegative(col) + window_.left, window_.right);
  display_.SetCursor(r, c);
}

void Screen::WriteCell(std::uint8_t ch, std::uint8_t attr) {
  int r = display_.CursorRow(), c = display_.CursorCol();
  if (r <= kLastRow && c <= kLastCol) display_.At(r, c) = Cell{ch, attr};
}

void Screen::Fill(int row, int left, int right, Cell cell) {
  if (row < 0 || row > kLastRow || left > kLastCol) return;
  left = NotNegative(left);
  right = std::min(right, kLastCol);
  for (int c = left; c <= right; ++c) display_.At(row, c) = cell;
}

void Screen::WriteChar(std::uint8_t ch) {
  constexpr std::uint8_t kBel = 7, kBs = 8, kTab = 9, kLf = 10, kFf = 12, kCr = 13, kRs = 0x1E, kDel = 0x7F;
  if (ch == kBel) {
    bell_.Bell();
    return;
  }
  const Rect w = window_;
  // The cases change only these copies; the SetCursor at the end stores them and so overrides the
  // cursor moves made while a one-row window is blanked.
  auto [row, col] = Cursor();
  switch (ch) {
    case kRs:
      col = w.left;
      ++row;
      break;
    case kCr:
      col = w.left;
      break;
    case kLf:
      ++row;
      break;
    case kFf:
      if (w.top == w.bottom) {
        SetWindowCursor(0, 0);
        ClearEol();
      } else {
        ScrollUp(0, w, textAttr_);
      }
      row = w.top;
      col = w.left;
      break;
    case kDel:
      if (col > w.left) {
        --col;
        // WriteCell works at the display's cursor, so the cursor must step back before the blank
        // is written.
        SetCursor(row, col);
        WriteCell(' ', textAttr_);
      }
      break;
    case kBs:
      if (col > w.left) --col;
      break;
    case kTab:
      // Tab stops count from the window's left edge: with left 1, column 5 gives (5 - 1 + 8) / 8 =
      // 1 and goes to 9.
      col = (NotNegative(col - w.left + 8) / 8) * 8 + w.left;
      break;
    default:
      WriteCell(ch, textAttr_);
      ++col;
      break;
  }
  if (col > w.right) {
    col = w.left;
    ++row;
  }
  if (row > w.bottom) {
    if (w.top == w.bottom) {
      SetWindowCursor(0, 0);
      ClearEol();
    } else {
      ScrollUp(1, w, textAttr_);
    }
    // From one row below the window this brings the cursor back to the bottom row, which is now
    // blank.
    --row;
  }
  SetCursor(row, col);
}

void Screen::ClearEol() {
  auto [row, col] = Cursor();
  if (col < window_.left || col > window_.right) return;
  Fill(row, col, window_.right, Cell{' ', textAttr_});
}

void Screen::ClearEow() {
  auto [row, col] = Cursor();
  ClearEol();
  for (int r = row + 1; r <= window_.bottom; ++r) {
    SetCursor(r, window_.left);
    ClearEol();
  }
  SetCursor(row, col);
}

void Screen::ScrollUp(int lines, Rect area, std::uint8_t attr) {
  const int top = NotNegative(area.top), left = NotNegative(area.left);
  const int bottom = std::min(area.bottom, kLastRow), right = std::min(area.right, kLastCol);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  // With n equal to the height no source row lies in the area, so all of it is blanked.
  int n = (lines <= 0 || lines > height) ? height : lines;
  // Top row first, as each row is read from below; the other way round would copy rows already
  // overwritten.
  for (int r = top; r <= bottom; ++r) {
    int from = r + n;
    for (int c = left; c <= right; ++c) {
      display_.At(r, c) = from <= bottom ? display_.At(from, c) : Cell{' ', attr};
    }
  }
}

void Screen::ScrollDown(int lines, Rect area, std::uint8_t attr) {
  const int top = NotNegative(area.top), left = NotNegative(area.left);
  const int bottom = std::min(area.bottom, kLastRow), right = std::min(area.right, kLastCol);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  int n = (lines <= 0 || lines > height) ? height : lines;
  // Bottom row first, since rows are read from above.
  for (int r = bottom; r >= top; --r) {
    int from = r - n;
    for (int c = left; c <= right; ++c) {
      display_.At(r, c) = from >= top ? display_.At(from, c) : Cell{' ', attr};
    }
  }
}

void Screen::PutString(std::string_view s, int row, int col, std::uint8_t attr) {
  std::array<Cell, kCols> run{};
  int n = 0;
  while (static_cast<std::size_t>(n) < s.size() && n < kCols && s[static_cast<std::size_t>(n)] != '\0') {
    run[static_cast<std::size_t>(n)] = Cell{static_cast<std::uint8_t>(s[static_cast<std::size_t>(n)]), attr};
    ++n;
  }
  int r = NotNegative(row) + window_.top;
  int c = NotNegative(col) + window_.left;
  // One past the right edge: in a window of columns 10 to 20, col 8 starts at 18 and leaves 21 -
  // 18 = 3 characters.
  int limit = window_.right + 1;
  if (c > limit) return;
  n = std::min(n, limit - c);
  if (r > window_.bottom) r = window_.bottom;
  if (r > kLastRow || n <= 0) return;
  CopyToScreen(std::span<const Cell>(run.data(), static_cast<std::size_t>(n)), static_cast<std::size_t>(r * kCols + c));
}

void Screen::PutLine(std::string_view s, int row, std::uint8_t attr) {
  std::array<Cell, kCols> line{};
  bool ended = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Once set it stays set, so text after a NUL is not shown.
    ended = ended || i >= s.size() || s[i] == '\0';
    line[i] = Cell{ended ? std::uint8_t{' '} : static_cast<std::uint8_t>(s[i]), attr};
  }
  row = std::min(NotNegative(row), kLastRow);
  CopyToScreen(line, static_cast<std::size_t>(row * kCols));
}

void Screen::CopyToScreen(std::span<const Cell> src, std::size_t at) {
  ScreenCells& cells = display_.Cells();
  // Also keeps the unsigned subtraction below from wrapping round.
  if (at >= cells.size()) return;
  std::size_t n = std::min(src.size(), cells.size() - at);
  std::copy_n(src.begin(), n, cells.begin() + static_cast<std::ptrdiff_t>(at));
}

void Screen::CopyFromScreen(std::size_t at, std::span<Cell> dst) const {
  const ScreenCells& cells = display_.Cells();
  if (at >= cells.size()) return;
  std::size_t n = std::min(dst.size(), cells.size() - at);
  std::copy_n(cells.begin() + static_cast<std::ptrdiff_t>(at), n, dst.begin());
}

}  // namespace misadose
