#include "console/cell_writer.h"

#include <algorithm>

namespace misadose {

namespace {

constexpr int kLost = -1;

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

// ESC [ n and the final character.
std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  AppendNumber(s, n);
  s += final;
  return s;
}

bool SameRow(const ScreenCells& a, int ra, const ScreenCells& b, int rb) {
  return std::equal(a.begin() + ra * kCols, a.begin() + (ra + 1) * kCols, b.begin() + rb * kCols);
}

}  // namespace

CellWriter::Output CellWriter::Update(const ScreenCells& shown, const ScreenCells& cells, Cursor cursor,
                                      Viewport view) const {
  const int first = view.firstRow;
  Picture before{shown, {}};
  before.known.fill(true);
  // Rows above the terminal's top are never written.
  std::copy(cells.begin(), cells.begin() + first * kCols, before.cells.begin());
  Output plain{{}, cursor};
  plain.bytes = Changes(before, cells, plain.cursor, first);
  if (plain.bytes.empty() || !caps_.scroll) return plain;

  // Finds the longest block of rows that moved up (direction +1) or down
  // (-1) by one row, scrolls it there and writes what is left to change.
  Output best = std::move(plain);
  for (int direction : {+1, -1}) {
    int bestFirst = 0, bestLength = 0;
    for (int r = first, run = 0; r < kRows; ++r) {
      const int from = r + direction;
      const bool moved = from >= first && from < kRows && SameRow(cells, r, before.cells, from) &&
                         !SameRow(cells, r, before.cells, r);
      run = moved ? run + 1 : 0;
      if (run > bestLength) {
        bestLength = run;
        bestFirst = r - run + 1;
      }
    }
    if (bestLength < 2) continue;
    // The region holds the moved rows and the row that comes free.
    const int top = direction > 0 ? bestFirst : bestFirst - 1;
    const int bottom = top + bestLength;
    Picture moved = before;
    for (int r = top; r <= bottom; ++r) {
      const int from = r + direction;
      for (int c = 0; c < kCols; ++c) {
        const std::size_t i = static_cast<std::size_t>(r * kCols + c);
        const bool freed = from < top || from > bottom;
        moved.known[i] = !freed;
        if (!freed) moved.cells[i] = before.cells[static_cast<std::size_t>(from * kCols + c)];
      }
    }
    Output scrolled{"\x1b[", Cursor{first, 0}};  // resetting the region homes the cursor
    AppendNumber(scrolled.bytes, top - first + 1);
    scrolled.bytes += ';';
    AppendNumber(scrolled.bytes, bottom - first + 1);
    scrolled.bytes += 'r';
    scrolled.bytes += Csi((direction > 0 ? bottom : top) - first + 1, 'H');
    scrolled.bytes += direction > 0 ? "\n" : "\x1bM";
    scrolled.bytes += "\x1b[r";
    scrolled.bytes += Changes(moved, cells, scrolled.cursor, first);
    if (scrolled.bytes.size() < best.bytes.size()) best = std::move(scrolled);
  }
  return best;
}

// The same colours and attributes the curses side gives a cell.
CellWriter::Pen CellWriter::PenOf(std::uint8_t attr) const {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  Pen p;
  p.fg = static_cast<std::uint8_t>(kAnsiOfPc[static_cast<std::size_t>(fg & 7)] + ((fg & 8) && caps_.colors16 ? 8 : 0));
  p.bg = kAnsiOfPc[static_cast<std::size_t>(bg)];
  p.bold = (fg & 8) != 0 && !caps_.colors16;
  p.blink = (attr & 0x80) != 0;
  return p;
}

void CellWriter::SetPen(Pen& pen, const Pen& to, std::string& out) const {
  if (pen == to) return;
  const bool reset = (pen.bold && !to.bold) || (pen.blink && !to.blink);
  out += "\x1b[";
  bool first = true;
  auto parameter = [&](int v) {
    if (!first) out += ';';
    first = false;
    AppendNumber(out, v);
  };
  if (reset) parameter(0);
  if (reset || to.fg != pen.fg) parameter(to.fg < 8 ? 30 + to.fg : 90 + to.fg - 8);
  if (reset || to.bg != pen.bg) parameter(40 + to.bg);
  if (to.bold && (reset || !pen.bold)) parameter(1);
  if (to.blink && (reset || !pen.blink)) parameter(5);
  out += 'm';
  pen = to;
}

// The shortest sequence from (row, col) to (toRow, toCol); col kLost when
// the cursor's place is not known. Rows are the screen's; the terminal's
// top row shows screen row `first`.
std::string CellWriter::Move(int row, int col, int toRow, int toCol, int first) const {
  std::string best;
  if (toRow == first && toCol == 0) {
    best = "\x1b[H";
  } else if (toCol == 0) {
    best = Csi(toRow - first + 1, 'H');
  } else {
    best = "\x1b[";
    AppendNumber(best, toRow - first + 1);
    best += ';';
    AppendNumber(best, toCol + 1);
    best += 'H';
  }
  if (col == kLost) return best;
  auto consider = [&](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  if (toRow == row) {
    if (toCol == col) return {};
    if (toCol == 0) consider("\r");
    if (caps_.hpa) consider(Csi(toCol + 1, 'G'));
    if (toCol > col && caps_.cuf) consider(toCol - col == 1 ? "\x1b[C" : Csi(toCol - col, 'C'));
    if (toCol < col && caps_.cub) consider(Csi(col - toCol, 'D'));
    if (toCol < col && caps_.backspace && col - toCol <= 3) {
      consider(std::string(static_cast<std::size_t>(col - toCol), '\b'));
    }
  } else if (toCol == col) {
    if (caps_.vpa) consider(Csi(toRow - first + 1, 'd'));
    if (toRow > row && caps_.cud) consider(toRow - row == 1 ? "\x1b[B" : Csi(toRow - row, 'B'));
    if (toRow < row && caps_.cuu) consider(toRow - row == -1 ? "\x1b[A" : Csi(row - toRow, 'A'));
  }
  return best;
}

// Writes cells [first, last] of one row from the cursor, which stands on
// `first`; leaves `col` where the cursor is then (kLost after the last
// column, where it waits to wrap).
void CellWriter::Write(const ScreenCells& cells, int first, int last, Pen& pen, int& col, std::string& out) const {
  for (int i = first; i <= last;) {
    const Cell cell = cells[static_cast<std::size_t>(i)];
    SetPen(pen, PenOf(cell.attr), out);
    // A run of blanks in one colour is erased in one go; the cursor stays.
    int n = 1;
    if (caps_.erase && caps_.glyphs[cell.ch] == " ") {
      while (i + n <= last && cells[static_cast<std::size_t>(i + n)] == cell) ++n;
    }
    if (n > 1) {
      const bool toEnd = i + n > last;
      std::string erase = Csi(n, 'X');
      if (!toEnd) erase += Csi(n, 'C');
      if ((toEnd || caps_.cuf) && erase.size() < static_cast<std::size_t>(n)) {
        out += erase;
        col = toEnd ? i % kCols : (i + n) % kCols;
        i += n;
        continue;
      }
    }
    const bool corner = i == kCells - 1;
    if (corner && caps_.guardCorner) out += "\x1b[?7l";
    out += caps_.glyphs[cell.ch];
    if (corner && caps_.guardCorner) out += "\x1b[?7h";
    ++i;
    col = i % kCols == 0 ? kLost : i % kCols;
  }
}

// The changed cells, row by row: a run of them costs a cursor move, or the
// unchanged cells before it on the same row are written over again when
// that is shorter.
std::string CellWriter::Changes(const Picture& before, const ScreenCells& cells, Cursor& cursor, int first) const {
  int row = cursor.row, col = cursor.col;
  auto unchanged = [&](int i) {
    const std::size_t u = static_cast<std::size_t>(i);
    return before.known[u] && before.cells[u] == cells[u];
  };
  std::string out;
  Pen pen = PenOf(0x07);  // curses leaves the normal colours, and so does every update
  const Pen normal = pen;
  int lastEnd = -1;  // the cell after the last one written
  for (int i = 0; i < kCells;) {
    if (unchanged(i)) {
      ++i;
      continue;
    }
    int end = i + 1;
    while (end % kCols != 0 && !unchanged(end)) ++end;
    const int runRow = i / kCols;
    std::string best = Move(row, col, runRow, i % kCols, first);
    Pen bestPen = pen;
    int bestCol = i % kCols;
    Write(cells, i, end - 1, bestPen, bestCol, best);
    if (lastEnd >= 0 && lastEnd / kCols == runRow && col == lastEnd % kCols) {
      std::string over;
      Pen overPen = pen;
      int overCol = col;
      Write(cells, lastEnd, end - 1, overPen, overCol, over);
      if (over.size() < best.size()) {
        best = std::move(over);
        bestPen = overPen;
        bestCol = overCol;
      }
    }
    out += best;
    pen = bestPen;
    col = bestCol;
    row = runRow;
    lastEnd = end;
    i = end;
  }
  if (!out.empty()) SetPen(pen, normal, out);
  cursor = Cursor{col == kLost ? kLost : row, col};
  return out;
}

}  // namespace misadose
