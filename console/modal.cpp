#include "console/modal.h"

#include <algorithm>
#include <chrono>

#include "console/windows.h"

namespace misadose {

namespace {

void TimedWait(Ui& ui, int n, Clock clock) {
  int last = ui.Now().second;
  while (n > 0) {
    if (clock == Clock::kShown) ui.ShowClock();
    const ClockTime now = ui.Now();
    if (now.second != last) {
      last = now.second;
      --n;
      continue;
    }
    // Sleep to the next change of the seconds value instead of spinning.
    ui.Sleep(static_cast<std::uint32_t>(1000 - MsOfMinute(now) % 1000));
  }
}

// What passes an "any key" prompt or closes the key help.
bool AnyKey(const Input& in) { return in.IsClick() || (in.IsKey() && in.key.Code() != 0); }

constexpr std::string_view kHelpTitle = "Keys";
constexpr std::string_view kHelpClose = "Any key closes this window.";

// The cells of a rectangle of the screen, put back when it goes, with the
// screen's current window and cursor: the window stack repaints what lay
// under a window from the windows' saved pictures, which need not hold
// what a screen drew last into a window below its top one.
class SavedCells {
 public:
  SavedCells(Ui& ui, Rect box)
      : ui_(ui), box_(box), window_(ui.screen.Window()), cursor_(ui.screen.Cursor()),
        cells_(static_cast<std::size_t>(box.Height() * box.Width())) {
    for (int r = box_.top; r <= box_.bottom; ++r) {
      ui_.screen.CopyFromScreen(static_cast<std::size_t>(r * kCols + box_.left), Row(r));
    }
  }
  ~SavedCells() {
    for (int r = box_.top; r <= box_.bottom; ++r) {
      ui_.screen.CopyToScreen(Row(r), static_cast<std::size_t>(r * kCols + box_.left));
    }
    ui_.screen.SetWindow(window_);
    ui_.screen.SetCursor(cursor_.row, cursor_.col);
  }
  SavedCells(const SavedCells&) = delete;
  SavedCells& operator=(const SavedCells&) = delete;

 private:
  std::span<Cell> Row(int r) {
    return std::span(cells_).subspan(static_cast<std::size_t>((r - box_.top) * box_.Width()),
                                     static_cast<std::size_t>(box_.Width()));
  }
  Ui& ui_;
  const Rect box_;
  const Rect window_;
  const Position cursor_;
  std::vector<Cell> cells_;
};

}  // namespace

Ended OpenFindOver(Ui& ui, FindOver& find) {
  // Everything below the clock's row.
  const SavedCells saved(ui, Rect{1, 0, kRows - 1, kCols - 1});
  return find.Open();
}

Input WaitForInput(Ui& ui, Clock clock, Paste paste) {
  for (;;) {
    // Polls that found nothing at once, with the source's clock where it
    // stood: a source that keeps its contract waits in KeyWaiting (for real
    // time, or for its clock to move), so two in a row mean it does not,
    // and each one after that rests a little instead of spinning.
    int stillPolls = 0;
    for (;;) {
      if (clock == Clock::kShown) ui.ShowClock();
      const auto askedAt = std::chrono::steady_clock::now();
      const ClockTime before = ui.Now();
      if (ui.keyboard.KeyPressed()) break;
      const bool atOnce = std::chrono::steady_clock::now() - askedAt < std::chrono::milliseconds(1);
      stillPolls = atOnce && ui.Now() == before ? stillPolls + 1 : 0;
      if (stillPolls >= 2) ui.Sleep(kPollRestMs);
    }
    const Input in = ui.keyboard.ReadInput();
    if (!in.pasted || paste == Paste::kTaken) return in;
  }
}

KeyStroke WaitForKey(Ui& ui, Clock clock) {
  for (;;) {
    const Input in = WaitForInput(ui, clock);
    if (in.IsKey()) return in.key;
  }
}

void WaitForAnyKey(Ui& ui, Clock clock) {
  while (!AnyKey(WaitForInput(ui, clock))) {
  }
}

void ShowKeyHelp(Ui& ui, KeyHelp help, Clock clock) {
  std::size_t longest = kHelpClose.size();
  for (std::string_view line : help) longest = std::max(longest, line.size());
  // A blank column inside each side of the frame; the lines, a blank line
  // and the closing line between the top and bottom edges. Row 0, the
  // clock's, stays clear.
  const int width = std::min(static_cast<int>(longest) + 4, kCols);
  const int height = std::min(static_cast<int>(help.size()) + 4, kRows - 1);
  const int top = std::max(1, (kRows - height) / 2);
  const int left = (kCols - width) / 2;
  const Rect box{top, left, top + height - 1, left + width - 1};

  // When the window goes, the stack puts back what it covered, the
  // current window and the cursor.
  ScopedWindow w(ui.windows, box, true, kHelpTitle);
  int row = 0;
  for (std::string_view line : help) {
    if (row >= height - 4) break;
    ui.screen.PutString(line, row++, 1, kAttrNormal);
  }
  ui.screen.PutString(kHelpClose, row + 1, (width - 2 - static_cast<int>(kHelpClose.size())) / 2, kAttrBright);
  while (!AnyKey(WaitForInput(ui, clock))) {
  }
}

void WaitSeconds(Ui& ui, int n) { TimedWait(ui, n, Clock::kCovered); }

void WaitSecondsShowingTime(Ui& ui, int n) { TimedWait(ui, n, Clock::kShown); }

KeyStroke KeyOf(const Input& in, const Rect& list) {
  if (in.IsKey()) return in.key;
  if (in.IsWheel() && Contains(list, in.mouse->row, in.mouse->col)) {
    return in.mouse->action == MouseEvent::Action::kWheelUp ? keys::kUp : keys::kDown;
  }
  return keys::kCtrl2;
}

std::optional<int> ClickedRow(const Input& in, const Rect& area) {
  if (!in.IsClick() || !Contains(area, in.mouse->row, in.mouse->col)) return std::nullopt;
  return in.mouse->row - area.top;
}

}  // namespace misadose
