// The platform of the tests, a display and an input source in one: the
// mirror lives in memory, keys come from a script, and the clock moves only
// when the program sleeps or the script says so, so no test waits for real
// time.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "console/platform.h"

namespace misadose {

// Thrown when the program polls for a key and the script has nothing left:
// a test ends a journey there, or knows the program waited where it should
// not have.
struct ScriptExhausted : std::exception {
  const char* what() const noexcept override { return "the key script is exhausted"; }
};

// Thrown instead of ending the process when a break arrives while break
// handling is on.
struct BreakExit : std::exception {
  const char* what() const noexcept override { return "break: exit code 6"; }
};

class HeadlessPlatform final : public Display, public InputSource {
 public:
  HeadlessPlatform();

  // --- script ---
  // Queues keystrokes, in order.
  void Keys(std::initializer_list<KeyStroke> strokes);
  void Key(KeyStroke stroke, int times = 1);
  // Queues a mouse event, as the terminal side reports one: a click of the
  // first button or a turn of the wheel on a screen cell.
  void Mouse(MouseEvent event);
  void Click(int row, int col) { Mouse(MouseEvent{MouseEvent::Action::kClick, row, col}); }
  void Wheel(int row, int col, bool up) {
    Mouse(MouseEvent{up ? MouseEvent::Action::kWheelUp : MouseEvent::Action::kWheelDown, row, col});
  }
  // Queues text pasted into the terminal (code page 437): one pasted
  // character after another, as the terminal side reports a paste.
  void Paste(std::string_view text);
  // Runs `step` when the program reaches this point of the script: at a
  // key poll, after every key queued before it has been taken.
  void Then(std::function<void()> step);
  // One key poll at this point reports no key, after the clock moved `ms`.
  void Idle(std::uint32_t ms);
  // Delivers a break at this point of the script.
  void Break();
  bool ScriptEmpty() const { return script_.empty(); }

  // --- clock ---
  void SetClock(const ClockTime& t);
  void AdvanceClock(std::uint64_t ms);
  // Milliseconds the clock moved since it was last set.
  std::uint64_t ElapsedMs() const { return elapsedMs_; }
  std::uint64_t SleptMs() const { return sleptMs_; }

  // --- inspection ---
  // Cells of a row as UTF-8 text (NUL as a blank).
  std::string Text(int row, int col = 0, int width = kCols) const;
  // Rows first..last, each as Text, joined with newlines.
  std::string Rows(int first, int last, int col = 0, int width = kCols) const;
  // Attributes of a row as a map: '.' 0x07, '#' 0x0F, 'R' 0x70, '0' 0x00,
  // '?' anything else.
  std::string Attrs(int row, int col = 0, int width = kCols) const;
  int Bells() const { return bells_; }
  int KeyPolls() const { return keyPolls_; }
  // How often the program presented the display: before every wait.
  int Presents() const { return presents_; }
  bool BreakEnabled() const { return breakEnabled_; }

  // Called whenever the program waits: at every key poll (ms 0) and at
  // every sleep (before the clock moves ms). A test looks there at what
  // shows during a timed wait, such as a notice, which no key script sees.
  std::function<void(std::uint32_t ms)> onWait;

  // --- Display ---
  void Present() override { ++presents_; }

  // --- InputSource ---
  void Bell() override { ++bells_; }
  bool KeyWaiting() override;
  Input TakeInput() override;
  ClockTime Now() override;
  void Sleep(std::uint32_t ms) override;
  void SetBreakEnabled(bool enabled) override { breakEnabled_ = enabled; }

 private:
  struct IdleStep {
    std::uint32_t ms;
  };
  struct BreakStep {};
  using Step = std::variant<KeyStroke, std::function<void()>, IdleStep, BreakStep, Input>;

  // Runs steps until a key or an idle poll is at the front.
  void RunPending();

  std::deque<Step> script_;
  std::int64_t epochMs_ = 0;  // local time in ms since 1970-01-01
  std::uint64_t elapsedMs_ = 0;
  std::uint64_t sleptMs_ = 0;
  int bells_ = 0;
  int keyPolls_ = 0;
  int presents_ = 0;
  bool breakEnabled_ = false;
};

}  // namespace misadose
