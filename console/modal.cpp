#include "console/modal.h"

namespace misadose {

namespace {

void TimedWait(Ui& ui, int n, Clock clock) {
  int last = ui.platform.Now().second;
  while (n > 0) {
    if (clock == Clock::kShown) ui.ShowClock();
    const ClockTime now = ui.platform.Now();
    if (now.second != last) {
      last = now.second;
      --n;
      continue;
    }
    // Sleep to the next change of the seconds value instead of spinning.
    ui.platform.Sleep(static_cast<std::uint32_t>(1000 - MsOfMinute(now) % 1000));
  }
}

}  // namespace

KeyStroke WaitForKey(Ui& ui, Clock clock) {
  do {
    if (clock == Clock::kShown) ui.ShowClock();
  } while (!ui.keyboard.KeyPressed());
  return ui.keyboard.ReadKey();
}

void WaitForAnyKey(Ui& ui, Clock clock) {
  while (WaitForKey(ui, clock).Code() == 0) {
  }
}

void WaitSeconds(Ui& ui, int n) { TimedWait(ui, n, Clock::kCovered); }

void WaitSecondsShowingTime(Ui& ui, int n) { TimedWait(ui, n, Clock::kShown); }

}  // namespace misadose
