#include "web/screen_reading.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <tuple>

#include "console/screen.h"
#include "records/catalogue.h"
#include "records/time_scale.h"
#include "records/timeline.h"
#include "text/codepage437.h"

namespace misadose {

namespace {

const Cell& At(const ScreenCells& cells, int row, int col) {
  return cells[static_cast<std::size_t>(row * kCols + col)];
}

// Frame lines, corners, joins and the background's shading.
bool IsDecoration(std::uint8_t ch) {
  // The blank counts too, so FrameTitles, which keeps blanks inside a title, has to except it.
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

// Trims the two ends only: "║ Finding A  ├──┤  ║" gives "Finding A", while lines between two texts
// stay. A row of nothing but decoration gives an empty string.
std::string RowText(const ScreenCells& cells, int row) {
  int from = 0, to = kCols;
  while (from < to && IsDecoration(At(cells, row, from).ch)) ++from;
  while (to > from && IsDecoration(At(cells, row, to - 1).ch)) --to;
  return Utf8(cells, row, from, to);
}

// A border such as "╔══Cases══ESC returns══╗" gives two titles, "Cases" and "ESC returns". A title
// that stands on the screen twice is listed once.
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
        // The character at c has passed both tests above, so end moves on by at least one cell and
        // the outer loop cannot stall.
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

// The longest run of selected cells within one row wins, blanks included; of equal runs, the
// topmost and then the leftmost.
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
      // Cells that are not bright become NUL, so a title cannot match text in another attribute,
      // and a byte's index stays its column.
      bytes += cell.attr == kAttrBright ? static_cast<char>(cell.ch) : '\0';
    }
    for (int incident = 1; incident <= kIncidentCount; ++incident) {
      const std::string_view title = IncidentTitle(incident);
      // The longest matching title is kept. If the catalogue had "Alpha" and "Alpha Beta", both
      // would pass the check below on "Alpha Beta", as a blank follows the first word; the length
      // decides, in whichever order they come.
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

namespace {

bool IsTopRight(std::uint8_t ch) { return ch == 0xBB || ch == 0xBF || ch == 0xB8 || ch == 0xB7; }
bool IsBottomLeft(std::uint8_t ch) { return ch == 0xC8 || ch == 0xC0 || ch == 0xD4 || ch == 0xD3; }
bool IsBottomRight(std::uint8_t ch) { return ch == 0xBC || ch == 0xD9 || ch == 0xBE || ch == 0xBD; }
// A side, or a side where a dividing line meets it.
bool IsLeftSide(std::uint8_t ch) { return ch == 0xBA || ch == 0xB3 || ch == 0xC7 || ch == 0xCC || ch == 0xC3 || ch == 0xC6; }
bool IsRightSide(std::uint8_t ch) { return ch == 0xBA || ch == 0xB3 || ch == 0xB6 || ch == 0xB9 || ch == 0xB4 || ch == 0xB5; }

struct Frame {
  int top, left, bottom, right;
  int Area() const { return (bottom - top) * (right - left); }
  bool Holds(const Frame& f) const {
    return f.top > top && f.bottom < bottom && f.left > left && f.right < right;
  }
};

// Every frame whose corners and sides all show.
std::vector<Frame> WholeFrames(const ScreenCells& cells) {
  std::vector<Frame> frames;
  for (int row = 0; row + 2 < kRows; ++row) {
    for (int col = 0; col + 1 < kCols; ++col) {
      if (!IsTopLeftCorner(At(cells, row, col).ch)) continue;
      int right = col + 1;
      while (right < kCols && !IsTopRight(At(cells, row, right).ch)) ++right;
      if (right == kCols) continue;
      int bottom = row + 1;
      while (bottom < kRows && IsLeftSide(At(cells, bottom, col).ch)) ++bottom;
      if (bottom == kRows || !IsBottomLeft(At(cells, bottom, col).ch) ||
          !IsBottomRight(At(cells, bottom, right).ch)) {
        continue;
      }
      bool sides = true;
      for (int r = row + 1; r < bottom && sides; ++r) sides = IsRightSide(At(cells, r, right).ch);
      if (sides) frames.push_back(Frame{row, col, bottom, right});
    }
  }
  return frames;
}

std::string Trimmed(const ScreenCells& cells, int row, int from, int to, int* first = nullptr) {
  while (from < to && IsDecoration(At(cells, row, from).ch)) ++from;
  while (to > from && IsDecoration(At(cells, row, to - 1).ch)) --to;
  if (first != nullptr) *first = from;
  return Utf8(cells, row, from, to);
}

}  // namespace

Reading TopWindow(const ScreenCells& cells, const CellAges* ages) {
  Reading reading;
  const std::vector<Frame> whole = WholeFrames(cells);
  std::vector<Frame> leaves;
  for (const Frame& f : whole) {
    if (std::none_of(whole.begin(), whole.end(), [&](const Frame& g) { return f.Holds(g); })) leaves.push_back(f);
  }
  const auto highlighted = [&](const Frame& f) {
    for (int r = f.top + 1; r < f.bottom; ++r) {
      for (int c = f.left + 1; c < f.right; ++c) {
        if (At(cells, r, c).attr == kAttrSelected && At(cells, r, c).ch != ' ') return true;
      }
    }
    return false;
  };
  const auto age = [&](const Frame& f) {
    return ages == nullptr ? 0u : (*ages)[static_cast<std::size_t>(f.top * kCols + f.left)];
  };
  // Of two menus shown at once, the one to the right opened from the other.
  const auto rank = [&](const Frame& f) {
    const bool lit = highlighted(f);
    return std::tuple(lit, age(f), lit ? f.left : 0, f.Area());
  };
  Frame top{0, -1, kRows - 1, kCols};  // no frame: the rows between the status line and row 24
  bool framed = false;
  for (const Frame& f : leaves) {
    if (!framed || rank(f) > rank(top)) {
      top = f;
      framed = true;
    }
  }
  if (framed) {
    // The texts in the top border, between its lines.
    for (int c = top.left + 1; c < top.right;) {
      if (IsBorderLine(At(cells, top.top, c).ch)) {
        ++c;
        continue;
      }
      int end = c;
      while (end < top.right && !IsBorderLine(At(cells, top.top, end).ch)) ++end;
      const std::string text = Trimmed(cells, top.top, c, end);
      if (!text.empty()) reading.title += (reading.title.empty() ? "" : " \u00b7 ") + text;
      c = end;
    }
  }
  // The time scale's column, where the window has one.
  const std::string_view scale = timescale::kScale.view();
  int scaleRow = -1, scaleCol = -1;
  for (int r = top.top + 1; r < top.bottom && scaleRow < 0; ++r) {
    std::string bytes;
    for (int c = top.left + 1; c < top.right; ++c) bytes += static_cast<char>(At(cells, r, c).ch);
    const std::size_t at = bytes.find(scale);
    if (at != std::string::npos) {
      scaleRow = r;
      scaleCol = top.left + 1 + static_cast<int>(at);
    }
  }
  for (int r = top.top + 1; r < top.bottom; ++r) {
    if (r == scaleRow) continue;
    ReadingLine line;
    line.row = r;
    for (int c = top.left + 1; c < top.right && !line.highlighted; ++c) {
      line.highlighted = At(cells, r, c).attr == kAttrSelected && At(cells, r, c).ch != ' ';
    }
    std::string bar;
    if (scaleRow >= 0 && r > scaleRow) {
      for (int c = scaleCol; c < scaleCol + static_cast<int>(scale.size()); ++c) bar += static_cast<char>(At(cells, r, c).ch);
    }
    const Timeline read = ReadTimeline(bar);
    if (!read.Empty()) {
      const std::string label = Trimmed(cells, r, top.left + 1, scaleCol, &line.col);
      const std::string after = Trimmed(cells, r, scaleCol + static_cast<int>(scale.size()), top.right);
      line.text = (label.empty() ? "" : label + ": ") + TimelineTimes(read) + (after.empty() ? "" : " " + after);
    } else {
      line.text = Trimmed(cells, r, top.left + 1, top.right, &line.col);
      // A row of frame lines or shading alone says nothing.
      if (line.text.empty() && line.col == top.right) {
        bool lines = false;
        for (int c = top.left + 1; c < top.right && !lines; ++c) lines = At(cells, r, c).ch != ' ';
        if (lines) continue;
      }
    }
    reading.menu = reading.menu || line.highlighted;
    reading.lines.push_back(std::move(line));
  }
  // Blank rows at the ends of the window say nothing either.
  while (!reading.lines.empty() && reading.lines.back().text.empty()) reading.lines.pop_back();
  while (!reading.lines.empty() && reading.lines.front().text.empty()) reading.lines.erase(reading.lines.begin());
  const int incident = IncidentOnScreen(cells);
  if (incident != 0) {
    for (char ch : IncidentTitle(incident)) reading.incident += cp437::ToUtf8(static_cast<std::uint8_t>(ch));
  }
  if (!framed || top.bottom < kRows - 1) reading.hint = RowText(cells, kRows - 1);
  return reading;
}

namespace {

// Text as a screen reader should hear it: frame lines, corners and shading
// (U+2500 to U+259F) are left out, and so are the arrows and triangles the
// screens use as marks (▲ for a line break in a record, → and the like);
// blanks run together; a word broken at a line's end ("metho-" "trexate")
// is whole again.
std::string Spoken(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    std::string text;
    for (std::size_t i = 0; i < line.size();) {
      const unsigned char b = static_cast<unsigned char>(line[i]);
      const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
      const std::string_view ch(line.data() + i, std::min(length, line.size() - i));
      i += ch.size();
      char32_t cp = 0;
      if (ch.size() == 3) {
        cp = static_cast<char32_t>((b & 0x0Fu) << 12 | (static_cast<unsigned char>(ch[1]) & 0x3Fu) << 6 |
                                   (static_cast<unsigned char>(ch[2]) & 0x3Fu));
      }
      const bool mark = (cp >= 0x2500 && cp <= 0x259F) || (cp >= 0x2190 && cp <= 0x21FF) ||
                        (cp >= 0x25A0 && cp <= 0x25FF) || cp == 0x2302;
      if (mark || ch == " ") {
        if (!text.empty() && text.back() != ' ') text += ' ';
      } else {
        text += ch;
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) continue;
    if (!out.empty()) {
      const bool broken = out.size() >= 2 && out.back() == '-' && std::isalpha(static_cast<unsigned char>(out[out.size() - 2]));
      if (broken) {
        out.pop_back();
      } else {
        out += ' ';
      }
    }
    out += text;
  }
  return out;
}

std::vector<std::string> Texts(const Reading& reading) {
  std::vector<std::string> texts;
  for (const ReadingLine& line : reading.lines) texts.push_back(line.text);
  return texts;
}

}  // namespace

std::string Announcement(const ScreenCells& before, const ScreenCells& after) {
  const Reading was = TopWindow(before);
  const Reading now = TopWindow(after);
  const std::vector<std::string> wasTitles = FrameTitles(before);
  std::vector<std::string> titles;
  for (const std::string& title : FrameTitles(after)) {
    if (std::find(wasTitles.begin(), wasTitles.end(), title) == wasTitles.end()) titles.push_back(title);
  }
  const bool opened = !titles.empty() || was.title != now.title;
  std::string said;
  for (const std::string& title : titles) said += (said.empty() ? "" : ". ") + title;
  if (said.empty() && opened) said = Spoken({now.title});
  const auto add = [&said](std::string_view sep, const std::string& text) {
    if (text.empty()) return;
    if (!said.empty()) said += sep;
    said += text;
  };
  // The highlighted line of the window on top (a menu's; two rows, for a
  // match of Find), not of one a window covers.
  const auto lit = [](const Reading& r) {
    std::vector<std::string> texts;
    for (const ReadingLine& line : r.lines) {
      if (line.highlighted) texts.push_back(line.text);
    }
    return Spoken(texts);
  };
  const std::string highlighted = lit(now);
  // The line on row 24 that says data files are damaged is said with the
  // screen it comes with, after the rest.
  const std::string bottom = RowText(after, kRows - 1);
  const bool damage = bottom.find(" damaged") != std::string::npos && bottom != RowText(before, kRows - 1);
  const auto done = [&]() {
    if (damage) add(". ", Spoken({bottom}));
    return said;
  };
  // Find: its result line (the count, or what shows in place of a match),
  // then the match highlighted.
  if (now.title == "Find" && now.lines.size() > 1) {
    const std::string result = Spoken({now.lines[1].text});
    const std::string was1 = was.title == "Find" && was.lines.size() > 1 ? Spoken({was.lines[1].text}) : "";
    if (opened || result != was1 || highlighted != lit(was)) {
      add(": ", result);
      add(". ", highlighted);
    }
    return done();
  }
  if (!highlighted.empty()) {
    if (opened || !said.empty() || highlighted != lit(was)) {
      add(": ", highlighted);
      return done();
    }
  } else if (opened) {
    // A page of text opened: all of it, but for a title already said (a
    // frame's border, where the frame is not whole).
    std::vector<std::string> texts;
    for (const std::string& text : Texts(now)) {
      if (std::find(titles.begin(), titles.end(), text) == titles.end()) texts.push_back(text);
    }
    add(". ", Spoken(texts));
    return done();
  }
  // The same window, scrolled: the lines that came into view.
  const std::vector<std::string> shown = Texts(was);
  std::vector<std::string> came;
  for (const std::string& text : Texts(now)) {
    if (std::find(shown.begin(), shown.end(), text) == shown.end()) came.push_back(text);
  }
  said = Spoken(came);
  return done();
}

}  // namespace misadose
