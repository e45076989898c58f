#include "web/screen_reading.h"

#include <algorithm>
#include <string_view>

#include "console/screen.h"
#include "records/catalogue.h"
#include "text/codepage437.h"

namespace misadose {

namespace {

const Cell& At(const ScreenCells& cells, int row, int col) {
  return cells[static_cast<std::size_t>(row * kCols + col)];
}

// Frame lines, corners, joins and the background's shading.
bool IsDecoration(std::uint8_t ch) {
  return ch == ' ' || ch == 0 || (ch >= 0xB0 && ch <= 0xDF) || ch == 0xFF;
}

bool IsBorderLine(std::uint8_t ch) { return ch == 0xCD || ch == 0xC4; }  // ═ ─
bool IsTopLeftCorner(std::uint8_t ch) { return ch == 0xC9 || ch == 0xDA || ch == 0xD5 || ch == 0xD6; }

std::string Utf8(const ScreenCells& cells, int row, int from, int to) {
  std::string out;
  for (int c = from; c < to; ++c) out += cp437::ToUtf8(At(cells, row, c).ch);
  return out;
}

}  // namespace

std::string RowText(const ScreenCells& cells, int row) {
  int from = 0, to = kCols;
  while (from < to && IsDecoration(At(cells, row, from).ch)) ++from;
  while (to > from && IsDecoration(At(cells, row, to - 1).ch)) --to;
  return Utf8(cells, row, from, to);
}

std::vector<std::string> FrameTitles(const ScreenCells& cells) {
  std::vector<std::string> titles;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      if (!IsTopLeftCorner(At(cells, row, col).ch)) continue;
      // Along the border: each stretch of text between border lines.
      int c = col + 1;
      while (c < kCols) {
        const std::uint8_t ch = At(cells, row, c).ch;
        if (IsBorderLine(ch)) {
          ++c;
          continue;
        }
        if (IsDecoration(ch) && ch != ' ') break;  // the corner at the other end
        int end = c;
        while (end < kCols && !IsBorderLine(At(cells, row, end).ch) &&
               !(IsDecoration(At(cells, row, end).ch) && At(cells, row, end).ch != ' ')) {
          ++end;
        }
        int from = c, to = end;
        while (from < to && At(cells, row, from).ch == ' ') ++from;
        while (to > from && At(cells, row, to - 1).ch == ' ') --to;
        if (from < to) {
          std::string title = Utf8(cells, row, from, to);
          if (std::find(titles.begin(), titles.end(), title) == titles.end()) titles.push_back(std::move(title));
        }
        c = end;
      }
      col = c;
    }
  }
  return titles;
}

std::string HighlightedLine(const ScreenCells& cells) {
  int bestRow = -1, bestFrom = 0, bestLength = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols;) {
      if (At(cells, row, col).attr != kAttrSelected) {
        ++col;
        continue;
      }
      int end = col;
      while (end < kCols && At(cells, row, end).attr == kAttrSelected) ++end;
      if (end - col > bestLength) {
        bestRow = row;
        bestFrom = col;
        bestLength = end - col;
      }
      col = end;
    }
  }
  if (bestRow < 0) return {};
  int from = bestFrom, to = bestFrom + bestLength;
  while (from < to && At(cells, bestRow, from).ch == ' ') ++from;
  while (to > from && At(cells, bestRow, to - 1).ch == ' ') --to;
  return Utf8(cells, bestRow, from, to);
}

int IncidentOnScreen(const ScreenCells& cells) {
  // The title box stands over the topic menu (rows 6 to 8) or at the top
  // right (rows 1 to 3); its title is in the bright attribute.
  int found = 0;
  std::size_t foundLength = 0;
  for (int row : {2, 7}) {
    std::string bytes;
    for (int col = 0; col < kCols; ++col) {
      const Cell& cell = At(cells, row, col);
      bytes += cell.attr == kAttrBright ? static_cast<char>(cell.ch) : '\0';
    }
    for (int incident = 1; incident <= kIncidentCount; ++incident) {
      const std::string_view title = IncidentTitle(incident);
      if (title.empty() || title.size() <= foundLength) continue;
      const std::size_t at = bytes.find(title);
      if (at == std::string::npos) continue;
      // The whole title, not the start of a longer one.
      const std::size_t after = at + title.size();
      if (after < bytes.size() && bytes[after] != '\0' && bytes[after] != ' ') continue;
      found = incident;
      foundLength = title.size();
    }
  }
  return found;
}

std::string Announcement(const ScreenCells& before, const ScreenCells& after) {
  const std::vector<std::string> was = FrameTitles(before);
  std::string said;
  for (const std::string& title : FrameTitles(after)) {
    if (std::find(was.begin(), was.end(), title) != was.end()) continue;
    if (!said.empty()) said += ". ";
    said += title;
  }
  const std::string highlighted = HighlightedLine(after);
  if (!highlighted.empty() && (!said.empty() || highlighted != HighlightedLine(before))) {
    if (!said.empty()) said += ": ";
    said += highlighted;
  }
  // The line on row 24 that says data files are damaged is said with the
  // screen it comes with.
  const std::string bottom = RowText(after, kRows - 1);
  if (bottom.find(" damaged") != std::string::npos && bottom != RowText(before, kRows - 1)) {
    said += (said.empty() ? "" : ". ") + bottom;
  }
  if (!said.empty()) return said;
  for (int row = 1; row < kRows; ++row) {
    bool changed = false;
    for (int col = 0; col < kCols && !changed; ++col) changed = !(At(before, row, col) == At(after, row, col));
    if (!changed) continue;
    std::string text = RowText(after, row);
    if (!text.empty()) return text;
  }
  return {};
}

}  // namespace misadose
