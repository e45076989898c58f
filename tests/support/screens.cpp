/*
 * Judges which screen the program shows by comparing cells of the emulated terminal with expected
 * text and colours. The predicates look only at what the emulator holds at that moment and never
 * pump, so a caller has to wait first or pass them to WaitFor. PassFrontMatter does the latter,
 * alternating between waiting for a recognisable page and sending a key.
 */
#include "tests/support/screens.h"

#include <regex>

namespace misadose::testing {

namespace {

constexpr std::string_view kPrompt = "Press any key to continue";
constexpr int kPromptRow = 21;
constexpr int kPromptCol = 26;

// Everything below the status line, which changes every second.
std::string BelowStatusLine(const PtyTerminal& t) {
  std::string out;
  for (int r = 1; r < t.rows(); ++r) out += t.Row(r) + "\n";
  return out;
}

}  // namespace

// Widths count screen cells, not bytes: a frame character is one cell but three bytes in UTF-8, so
// 34 bars and two corners fill 36 cells.
bool ShowsTitleBar(const PtyTerminal& t) {
  return t.Text(1, 0, 36) == kTitleBarTop && t.Text(2, 0, 36) == kTitleBarText &&
         t.Text(3, 0, 36) == kTitleBarBottom;
}

bool ShowsMainScreen(const PtyTerminal& t) {
  // The title bar over the shaded background, and the main menu waiting
  // with its two help boxes.
  if (!ShowsTitleBar(t)) return false;
  if (t.Text(1, 36, 44) != Repeat("▒", 44) || t.Text(4, 0, 80) != Repeat("▒", 80)) return false;
  return t.Text(6, 0, 24) == "╔" + Repeat("═", 6) + "Main Menu" + Repeat("═", 7) + "╗" &&
         t.Text(7, 0, 24) == "║  methotrexate        ║" && t.Text(22, 0, 16) == "║  ESC exits.  ║";
}

bool ShowsStatusLine(const PtyTerminal& t) {
  // Ten blanks precede a two-place hour, so " 9:05:07" shows eleven. Compiled once, as waits call
  // this repeatedly.
  static const std::regex kLine(R"(^ +[A-Z][a-z]{2,8} [1-9][0-9]?, [0-9]{4} {10}[ 12][0-9]:[0-5][0-9]:[0-5][0-9] *$)");
  return std::regex_match(t.Text(0, 0, 80), kLine);
}

bool ShowsFirstFrame(const PtyTerminal& t) {
  return t.Text(24, 77, 2) == "░░" || t.Text(23, 0, 80) == Repeat("▒", 80);
}

bool IsLightGreyOnBlack(const CellStyle& s) {
  return s.fg.kind == Colour::Kind::Indexed && s.fg.index == 7 && s.bg.kind == Colour::Kind::Indexed &&
         s.bg.index == 0 && !s.bold && !s.reverse && !s.blink;
}

bool ShowsNormalColours(const PtyTerminal& t) {
  const int cells[][2] = {{0, 0}, {1, 0}, {2, 2}, {3, 35}, {12, 40}, {23, 79}, {24, 0}};
  for (const auto& rc : cells) {
    if (!IsLightGreyOnBlack(t.StyleAt(rc[0], rc[1]))) return false;
  }
  return true;
}

bool ShowsKeyPrompt(const PtyTerminal& t) {
  return t.Text(kPromptRow, kPromptCol, static_cast<int>(kPrompt.size())) == kPrompt;
}

std::string Attrs(const PtyTerminal& t, int row, int col, int width) {
  auto is = [](const Colour& c, int index) { return c.kind == Colour::Kind::Indexed && c.index == index; };
  std::string out;
  // Stops at the right edge, so the result can be shorter than `width`.
  for (int c = col; c < col + width && c < t.cols(); ++c) {
    const CellStyle s = t.StyleAt(row, c);
    char letter = '?';
    if (IsLightGreyOnBlack(s)) {
      letter = '.';
    } else if (!s.reverse && !s.blink) {
      // Bright white may arrive as palette 15, or as palette 7 with bold.
      if (is(s.bg, 0) && (is(s.fg, 15) || (is(s.fg, 7) && s.bold))) letter = '#';
      if (is(s.bg, 7) && is(s.fg, 0) && !s.bold) letter = 'R';
      if (is(s.bg, 0) && is(s.fg, 0) && !s.bold) letter = '0';
    }
    out += letter;
  }
  return out;
}

bool PassFrontMatter(PtyTerminal& t, milliseconds timeout, bool (*isMainScreen)(const PtyTerminal&)) {
  Clock::time_point deadline = Clock::now() + timeout;
  std::string answered;  // the page last answered with a key
  for (;;) {
    // One deadline covers all pages; a remainder under a millisecond truncates to 0 and ends the
    // wait.
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    bool seen = t.WaitFor(
        [&](const PtyTerminal& s) {
          // An answered page stays up until the program reacts; comparing without the ticking
          // clock keeps it from getting a second key.
          return isMainScreen(s) || (ShowsKeyPrompt(s) && BelowStatusLine(s) != answered);
        },
        left);
    if (!seen) return false;
    if (isMainScreen(t)) return true;
    // A page is shown all at once when the program starts to wait, so let
    // the output settle before judging that this is a new page.
    t.WaitQuiet(milliseconds(30), milliseconds(500));
    // The main screen may have arrived while settling, and a key sent now would reach its menu.
    if (isMainScreen(t)) return true;
    std::string page = BelowStatusLine(t);
    if (!ShowsKeyPrompt(t) || page == answered) continue;
    answered = page;
    t.Send(" ");
  }
}

}  // namespace misadose::testing
