#include "bench/screen_cost.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace misadose::testing {

namespace {

bool SameColour(const Colour& a, const Colour& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Colour::Kind::Default: return true;
    case Colour::Kind::Indexed: return a.index == b.index;
    case Colour::Kind::Rgb: return a.red == b.red && a.green == b.green && a.blue == b.blue;
  }
  return false;
}

bool SameStyle(const CellStyle& a, const CellStyle& b) {
  return SameColour(a.fg, b.fg) && SameColour(a.bg, b.bg) && a.bold == b.bold && a.reverse == b.reverse &&
         a.blink == b.blink;
}

bool SameCell(const EmulatedCell& a, const EmulatedCell& b) { return a.text == b.text && SameStyle(a.style, b.style); }

int Digits(int n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// Length of the SGR parameter that selects a colour: 30-37/90-97/38;5;n
// (or 40-47/100-107/48;5;n for a background), 39/49 for the default.
int ColourParameter(const Colour& c, bool foreground) {
  switch (c.kind) {
    case Colour::Kind::Default: return 2;
    case Colour::Kind::Indexed:
      if (c.index < 8) return 2;
      if (c.index < 16) return foreground ? 2 : 3;
      return 5 + Digits(c.index);  // "38;5;" + n
    case Colour::Kind::Rgb:
      return 5 + Digits(c.red) + 1 + Digits(c.green) + 1 + Digits(c.blue);  // "38;2;r;g;b"
  }
  return 2;
}

// "ESC [" + parameters joined with ";" + "m".
int Sgr(int parameterChars, int parameters) { return 3 + parameterChars + std::max(0, parameters - 1); }

int RenditionChange(const CellStyle& from, const CellStyle& to) {
  if (SameStyle(from, to)) return 0;
  // What differs, switched one by one.
  int chars = 0, count = 0;
  auto add = [&](int n) {
    chars += n;
    ++count;
  };
  if (!SameColour(from.fg, to.fg)) add(ColourParameter(to.fg, true));
  if (!SameColour(from.bg, to.bg)) add(ColourParameter(to.bg, false));
  if (from.bold != to.bold) add(to.bold ? 1 : 2);
  if (from.reverse != to.reverse) add(to.reverse ? 1 : 2);
  if (from.blink != to.blink) add(to.blink ? 1 : 2);
  const int switched = Sgr(chars, count);
  // A reset (an empty first parameter), then what is not the default.
  int rchars = 0, rcount = 0;
  auto radd = [&](int n) {
    rchars += n;
    ++rcount;
  };
  if (to.fg.kind != Colour::Kind::Default) radd(ColourParameter(to.fg, true));
  if (to.bg.kind != Colour::Kind::Default) radd(ColourParameter(to.bg, false));
  if (to.bold) radd(1);
  if (to.reverse) radd(1);
  if (to.blink) radd(1);
  const int reset = rcount == 0 ? 3 : Sgr(rchars, rcount) + 1;
  return std::min(switched, reset);
}

constexpr int kLost = -1;

// From (fromRow, fromCol), or from nowhere known when fromCol is kLost, to
// (row, col); all zero-based.
int CursorMove(int fromRow, int fromCol, int row, int col) {
  int cup = 0;
  if (row == 0 && col == 0) {
    cup = 3;  // ESC [ H
  } else if (col == 0) {
    cup = 3 + Digits(row + 1);  // ESC [ r H
  } else {
    cup = 4 + (row == 0 ? 0 : Digits(row + 1)) + Digits(col + 1);  // ESC [ r ; c H
  }
  if (fromCol == kLost) return cup;
  int best = cup;
  auto counted = [](int n) { return 3 + (n == 1 ? 0 : Digits(n)); };  // ESC [ n C
  if (row == fromRow) {
    best = std::min(best, 3 + (col == 0 ? 0 : Digits(col + 1)));  // CHA
    if (col > fromCol) best = std::min(best, counted(col - fromCol));
    if (col < fromCol) best = std::min({best, counted(fromCol - col), fromCol - col /* BS each */});
    if (col == 0) best = std::min(best, 1);  // CR
    if (col == fromCol) best = 0;
  } else if (col == fromCol) {
    best = std::min({best, 3 + (row == 0 ? 0 : Digits(row + 1)), counted(std::abs(row - fromRow))});  // VPA, CUD/CUU
  }
  return best;
}

struct Run {
  int first, last;  // cell indexes
};

}  // namespace

EmulatedScreen Snapshot(const PtyTerminal& t) {
  EmulatedScreen s;
  s.reserve(static_cast<std::size_t>(t.rows() * t.cols()));
  for (int r = 0; r < t.rows(); ++r) {
    for (int c = 0; c < t.cols(); ++c) s.push_back(EmulatedCell{t.Text(r, c, 1), t.StyleAt(r, c)});
  }
  return s;
}

UpdateCost CheapestUpdate(const EmulatedScreen& before, const EmulatedScreen& after, int cols) {
  UpdateCost cost;
  const int cells = static_cast<int>(std::min(before.size(), after.size()));
  std::vector<Run> runs;
  for (int i = 0; i < cells; ++i) {
    if (SameCell(before[static_cast<std::size_t>(i)], after[static_cast<std::size_t>(i)])) continue;
    ++cost.changedCells;
    if (!runs.empty() && runs.back().last == i - 1 && i % cols != 0) {
      runs.back().last = i;
    } else {
      runs.push_back(Run{i, i});
    }
  }

  CellStyle rendition;  // the terminal's default
  int row = 0, col = kLost;
  // Writes cells [first, last] from the rendition in force; returns the
  // text and rendition bytes and leaves `style` at the last cell's.
  auto write = [&](int first, int last, CellStyle& style, int& text, int& sgr) {
    for (int i = first; i <= last; ++i) {
      const EmulatedCell& c = after[static_cast<std::size_t>(i)];
      sgr += RenditionChange(style, c.style);
      style = c.style;
      text += static_cast<int>(c.text.size());
    }
  };

  for (std::size_t k = 0; k < runs.size(); ++k) {
    const Run& run = runs[k];
    const int runRow = run.first / cols, runCol = run.first % cols;
    // Moving there.
    CellStyle moved = rendition;
    int movedText = 0, movedSgr = 0;
    const int move = CursorMove(row, col, runRow, runCol);
    write(run.first, run.last, moved, movedText, movedSgr);
    const int viaMove = move + movedText + movedSgr;
    // Writing over the unchanged cells since the last run on this row.
    int viaGap = INT_MAX;
    CellStyle over = rendition;
    int overText = 0, overSgr = 0;
    if (k > 0 && runs[k - 1].last / cols == runRow && col != kLost) {
      write(runs[k - 1].last + 1, run.last, over, overText, overSgr);
      viaGap = overText + overSgr;
    }
    if (viaGap < viaMove) {
      cost.textBytes += overText;
      cost.renditionBytes += overSgr;
      rendition = over;
    } else {
      ++cost.runs;
      cost.moveBytes += move;
      cost.textBytes += movedText;
      cost.renditionBytes += movedSgr;
      rendition = moved;
    }
    row = runRow;
    col = run.last % cols + 1;
    if (col >= cols) col = kLost;  // the cursor waits to wrap
  }
  cost.renditionBytes += RenditionChange(rendition, CellStyle{});
  return cost;
}

std::vector<int> ChangedRows(const EmulatedScreen& before, const EmulatedScreen& after, int cols) {
  std::vector<int> rows;
  const std::size_t cells = std::min(before.size(), after.size());
  for (std::size_t i = 0; i < cells; ++i) {
    int r = static_cast<int>(i) / cols;
    if (!SameCell(before[i], after[i]) && (rows.empty() || rows.back() != r)) rows.push_back(r);
  }
  return rows;
}

}  // namespace misadose::testing
