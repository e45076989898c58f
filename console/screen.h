// The 25x80 text screen: cells, the cursor and the current window.
//
// Direct writes (PutString, PutLine, the cell copies) store cells into the
// screen and never move the cursor. Cursor-based writes (WriteCell,
// WriteChar, ClearEol, ClearEow) work at the cursor; only WriteChar
// advances it. Positions are zero-based, absolute or relative to the
// current window's interior; a position beyond the screen or the window is
// cut or lowered as each operation says, and a negative one counts as 0.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/display.h"
#include "console/input_source.h"

namespace misadose {

inline constexpr std::uint8_t kAttrNormal = 0x07;
inline constexpr std::uint8_t kAttrBright = 0x0F;
inline constexpr std::uint8_t kAttrSelected = 0x70;
inline constexpr std::uint8_t kAttrDim = 0x08;  // dark grey: a hint beside the screen's own text
inline constexpr std::uint8_t kAttrBlank = 0x00;

// Absolute, inclusive rectangle of screen cells.
struct Rect {
  int top = 0, left = 0, bottom = kRows - 1, right = kCols - 1;
  constexpr int Height() const { return bottom - top + 1; }
  constexpr int Width() const { return right - left + 1; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

constexpr bool Contains(const Rect& r, int row, int col) {
  return row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
}

struct Position {
  int row = 0, col = 0;
  friend constexpr bool operator==(const Position&, const Position&) = default;
};

class Screen {
 public:
  // The window is the whole screen and the text attribute normal.
  // The bell (BEL written) rings through `bell`.
  Screen(Display& display, InputSource& bell) : display_(display), bell_(bell) {}
  template <typename Both>
    requires std::derived_from<Both, Display> && std::derived_from<Both, InputSource>
  explicit Screen(Both& both) : Screen(static_cast<Display&>(both), static_cast<InputSource&>(both)) {}

  Position Cursor() const { return {display_.CursorRow(), display_.CursorCol()}; }
  void SetCursor(int row, int col);
  // Window-relative; positions beyond the window are lowered to its last
  // row and column.
  void SetWindowCursor(int row, int col);

  void WriteCell(std::uint8_t ch, std::uint8_t attr);
  // Teletype output into the current window: control characters, wrap and
  // scroll.
  void WriteChar(std::uint8_t ch);
  void ClearEol();
  void ClearEow();
  // Scrolls an absolute rectangle by `lines` rows (0 blanks it); rows that
  // come free are blanks in `attr`.
  void ScrollUp(int lines, Rect area, std::uint8_t attr);
  void ScrollDown(int lines, Rect area, std::uint8_t attr);

  // Writes s (up to its first NUL, at most 80 characters) at a
  // window-relative position, cut at the window's right edge; a row below
  // the window lands on its last row.
  void PutString(std::string_view s, int row, int col, std::uint8_t attr);
  template <std::size_t N>
  void PutString(const std::array<char, N>& s, int row, int col, std::uint8_t attr) {
    PutString(std::string_view(s.data(), N), row, col, attr);
  }
  // Writes one whole absolute row: s, then blanks to column 79.
  void PutLine(std::string_view s, int row, std::uint8_t attr);

  // Cell copies between memory and the screen; `at` is a cell index
  // (row * 80 + col). Cells beyond the screen's end are not moved.
  void CopyToScreen(std::span<const Cell> src, std::size_t at);
  void CopyFromScreen(std::size_t at, std::span<Cell> dst) const;

  // The current window (absolute, inclusive). The window stack sets it.
  const Rect& Window() const { return window_; }
  void SetWindow(const Rect& r) { window_ = r; }
  std::uint8_t TextAttr() const { return textAttr_; }

 private:
  void Fill(int row, int left, int right, Cell cell);

  Display& display_;
  InputSource& bell_;
  std::uint8_t textAttr_ = kAttrNormal;
  Rect window_{};
};

}  // namespace misadose
