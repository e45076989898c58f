/*
 * Drives the program through a pseudo-terminal for the end-to-end tests and checks what its screen
 * shows. Expected text comes from the sample source, parsed once per process, and is turned into
 * padded UTF-8 cells before it is compared with the terminal's. The checks that take a mutable
 * terminal poll until the picture matches or the wait runs out, then fail with a dump; the plain
 * predicates look once, so they need a wait around them. Menu choices read the highlight off the
 * screen, step to the wanted row and press Enter, so the menu must already be on its way.
 */
#include "tests/support/journey.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/screens.h"
#include "text/codepage437.h"
#include "tools/source_reader.h"

namespace misadose::testing {

namespace {

constexpr int kClassCol = 3;   // main menu lines
constexpr int kKindCol = 27;   // the "Incident" submenu
constexpr int kTopicCol = 22;  // topic menu lines, rows 11 to 16

// The width of 41 is the whole top border: a corner, 14 bars, the 11 letters of the text, 14 bars
// and a corner.
bool ShowsTopicWindow(const PtyTerminal& t) {
  return t.Text(10, 20, 41) == "╔" + Repeat("═", 14) + "ESC returns" + Repeat("═", 14) + "╗";
}

::testing::AssertionResult Failed(const PtyTerminal& t, std::string_view what) {
  return ::testing::AssertionFailure() << "not shown: " << what << "\n" << t.Dump();
}

}  // namespace

std::string SampleDataDir() { return MISADOSE_SAMPLE_DATA; }

const data::DataSet& SampleData() {
  // Built on the first call and kept until exit, so references into it stay valid. If the reading
  // throws, the static stays unset and the next call tries again.
  static const data::DataSet sample = [] {
    std::ifstream in(MISADOSE_SAMPLE_SOURCE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    data::SourceResult r = data::ReadSource(text.str(), MISADOSE_SAMPLE_SOURCE);
    if (!r.dataSet) throw std::runtime_error("the sample source does not read: " + r.errors.at(0));
    return *r.dataSet;
  }();
  return sample;
}

int CellCount(std::string_view utf8) {
  int n = 0;
  // Bytes of the form 10xxxxxx continue a character, so they are not counted: "═" is three bytes
  // but one cell.
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::string Cells(std::string_view cp437, std::size_t width) {
  // Cut and padded while one byte is still one cell; after the conversion a byte width could split
  // a character. "abc" at width 5 gives "abc" and two blanks.
  std::string bytes(cp437.substr(0, width));
  bytes.resize(width, ' ');
  return cp437::ToUtf8(bytes);
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

bool HasText(std::string_view text) { return text.find_first_not_of(' ') != std::string_view::npos; }

::testing::AssertionResult Shows(PtyTerminal& t, const std::function<bool(const PtyTerminal&)>& pred,
                                 std::string_view what) {
  if (t.WaitFor(pred, kScreenWait)) return ::testing::AssertionSuccess();
  return Failed(t, what);
}

::testing::AssertionResult ShowsAt(PtyTerminal& t, int row, int col, std::string_view text) {
  const int width = CellCount(text);
  if (t.WaitForText(row, col, text, kScreenWait)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " col " << col << ": expected \"" << text
                                       << "\", shown \"" << t.Text(row, col, width) << "\"\n"
                                       << t.Dump();
}

::testing::AssertionResult ShowsAttrs(PtyTerminal& t, int row, int col, std::string_view attrs) {
  const int width = static_cast<int>(attrs.size());
  if (t.WaitFor([&](const PtyTerminal& s) { return Attrs(s, row, col, width) == attrs; }, kScreenWait)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "row " << row << " col " << col << ": expected attributes \"" << attrs
                                       << "\", shown \"" << Attrs(t, row, col, width) << "\"\n"
                                       << t.Dump();
}

::testing::AssertionResult ShowsLines(PtyTerminal& t, int row, int col, int width,
                                      const std::vector<std::string>& lines) {
  // All rows must match in the same picture; checking them one after another could accept a
  // half-drawn list.
  auto all = [&](const PtyTerminal& s) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (s.Text(row + static_cast<int>(i), col, width) != Cells(lines[i], static_cast<std::size_t>(width))) {
        return false;
      }
    }
    return true;
  };
  if (t.WaitFor(all, kScreenWait)) return ::testing::AssertionSuccess();
  ::testing::AssertionResult r = ::testing::AssertionFailure();
  // Looks again after the timeout to name just the rows that differ.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int at = row + static_cast<int>(i);
    const std::string expected = Cells(lines[i], static_cast<std::size_t>(width));
    if (t.Text(at, col, width) != expected) {
      r << "row " << at << ":\n  shown    |" << t.Text(at, col, width) << "|\n  expected |" << expected << "|\n";
    }
  }
  return r << t.Dump();
}

::testing::AssertionResult Choose(PtyTerminal& t, std::string_view text, int col, int top, int bottom) {
  const int width = CellCount(text);
  const std::string bar(static_cast<std::size_t>(width), 'R');
  int target = -1, current = -1;
  // Fills in both rows from one picture, starting afresh at each poll so that nothing from an
  // older picture remains. The highlight is recognised by its first cell at the menu's column.
  auto find = [&](const PtyTerminal& s) {
    target = current = -1;
    for (int r = top; r <= bottom; ++r) {
      if (s.Text(r, col, width) == text) target = r;
      if (Attrs(s, r, col, 1) == "R") current = r;
    }
    return target >= 0 && current >= 0;
  };
  if (!t.WaitFor(find, kScreenWait)) return Failed(t, "a highlighted menu holding \"" + std::string(text) + "\"");
  // One key per row between: from row 7 to row 10, three Downs. At most one of the two loops runs.
  for (int r = current; r < target; ++r) t.Send(Key::Down);
  for (int r = current; r > target; --r) t.Send(Key::Up);
  // Enter must wait until the bar covers the whole text. Success means only that Enter was sent,
  // so the caller waits for the next screen.
  if (!t.WaitFor([&](const PtyTerminal& s) { return Attrs(s, target, col, width) == bar; }, kScreenWait)) {
    return Failed(t, "the highlight on \"" + std::string(text) + "\"");
  }
  t.Send(Key::Enter);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChooseIncident(PtyTerminal& t, std::string_view drug, std::string_view kind) {
  if (auto r = Choose(t, drug, kClassCol, 7, 17); !r) return r;
  // Its own wait for the highlighted submenu covers the time the first Enter takes to open it.
  if (auto r = Choose(t, kind, kKindCol, 7, 21); !r) return r;
  return Shows(t, ShowsTopicWindow, "the topic menu");
}

::testing::AssertionResult ChooseTopic(PtyTerminal& t, std::string_view topic) {
  return Choose(t, topic, kTopicCol, 11, 16);
}

bool ShowsTopicMenu(const PtyTerminal& t, std::string_view title) {
  const int length = static_cast<int>(title.size());
  // The box widens with the title in steps of two. Length 10 gives columns 32 to 47, 14 cells
  // inside and two blanks after the title; length 11 gives the same box with one blank. Bytes are
  // taken as cells here, so the title must be ASCII.
  const int left = 37 - length / 2, right = 42 + length / 2;
  const int inside = right - left - 1;
  const int width = right - left + 1;
  const std::string middle =
      "║  " + std::string(title) + std::string(static_cast<std::size_t>(inside - 2 - length), ' ') + "║";
  return ShowsTopicWindow(t) && t.Text(6, left, width) == "╔" + Repeat("═", inside) + "╗" &&
         t.Text(7, left, width) == middle && t.Text(8, left, width) == "╚" + Repeat("═", inside) + "╝" &&
         Attrs(t, 7, left + 3, length) == std::string(title.size(), '#');
}

bool ShowsTitleTopRight(const PtyTerminal& t, std::string_view title) {
  // Five cells more than the title: two borders, two blanks before it and one after.
  const int width = static_cast<int>(title.size()) + 5;
  return t.Text(1, 37, width) == "╔" + Repeat("═", width - 2) + "╗" &&
         t.Text(2, 37, width) == "║  " + std::string(title) + " ║" &&
         t.Text(3, 37, width) == "╚" + Repeat("═", width - 2) + "╝";
}

::testing::AssertionResult DownChangesNothing(PtyTerminal& t, int top, int bottom, int col, int width) {
  std::vector<std::string> before;
  for (int r = top; r <= bottom; ++r) before.push_back(t.Text(r, col, width));
  t.Send(Key::Down);
  t.Send(Key::Up);
  auto oneBack = [&](const PtyTerminal& s) {
    // One line back means each row now holds what stood one row above it; the top row is new and
    // has nothing to compare with. Requiring a change as well keeps a list of identical rows from
    // passing before it has moved.
    bool shifted = true, unchanged = true;
    for (int r = top; r <= bottom; ++r) {
      const std::string now = s.Text(r, col, width);
      const std::size_t i = static_cast<std::size_t>(r - top);
      if (r > top && now != before[i - 1]) shifted = false;
      if (now != before[i]) unchanged = false;
    }
    return shifted && !unchanged;
  };
  if (t.WaitFor(oneBack, kScreenWait)) return ::testing::AssertionSuccess();
  return Failed(t, "the list one line back after Down and Up at its end");
}

}  // namespace misadose::testing
