/*
 * Plays a queue of scripted steps to the program and keeps a clock that is only a number of
 * milliseconds. Tests append steps at the back; KeyWaiting and TakeInput first let RunPending
 * carry out the callbacks and breaks at the front, then deal with the key or idle step that
 * stopped it. Idle steps and sleeps both move the clock through AdvanceClock, and Now turns the
 * number back into a date and time.
 */
#include "console/headless_platform.h"

#include <chrono>

#include "text/codepage437.h"

namespace misadose {

HeadlessPlatform::HeadlessPlatform() { SetClock(ClockTime{1995, 3, 7, 9, 5, 7, 0}); }

void HeadlessPlatform::Keys(std::initializer_list<KeyStroke> strokes) {
  for (KeyStroke k : strokes) script_.emplace_back(k);
}

void HeadlessPlatform::Key(KeyStroke stroke, int times) {
  for (int i = 0; i < times; ++i) script_.emplace_back(stroke);
}

void HeadlessPlatform::Mouse(MouseEvent event) { script_.emplace_back(Input(event)); }

void HeadlessPlatform::Paste(std::string_view text) {
  for (char c : text) {
    Input in(KeyStroke{static_cast<std::uint8_t>(c), 0});
    // The mark makes TakeKey pass over these characters.
    in.pasted = true;
    script_.emplace_back(in);
  }
}

void HeadlessPlatform::Then(std::function<void()> step) { script_.emplace_back(std::move(step)); }

void HeadlessPlatform::Idle(std::uint32_t ms) { script_.emplace_back(IdleStep{ms}); }

void HeadlessPlatform::Break() { script_.emplace_back(BreakStep{}); }

void HeadlessPlatform::RunPending() {
  while (!script_.empty()) {
    if (auto* fn = std::get_if<std::function<void()>>(&script_.front())) {
      // Moved out and popped before it runs, so the step is gone from the queue even if it throws,
      // and it may queue further steps itself.
      auto step = std::move(*fn);
      script_.pop_front();
      step();
    } else if (std::holds_alternative<BreakStep>(script_.front())) {
      script_.pop_front();
      // With break handling off, the break is dropped and the script goes on.
      if (breakEnabled_) throw BreakExit{};
    } else {
      return;
    }
  }
}

// A waiting key stays queued, so polls keep returning true until TakeInput removes it; an idle
// step is used up by one poll.
bool HeadlessPlatform::KeyWaiting() {
  ++keyPolls_;
  if (onWait) onWait(0);
  RunPending();
  if (script_.empty()) throw ScriptExhausted{};
  if (auto* idle = std::get_if<IdleStep>(&script_.front())) {
    AdvanceClock(idle->ms);
    script_.pop_front();
    return false;
  }
  return true;
}

// An idle step only moves the clock here, since this call must return an input.
Input HeadlessPlatform::TakeInput() {
  for (;;) {
    RunPending();
    if (script_.empty()) throw ScriptExhausted{};
    if (auto* idle = std::get_if<IdleStep>(&script_.front())) {
      AdvanceClock(idle->ms);
      script_.pop_front();
      continue;
    }
    const Input in = std::holds_alternative<Input>(script_.front()) ? std::get<Input>(script_.front())
                                                                     : Input(std::get<KeyStroke>(script_.front()));
    script_.pop_front();
    return in;
  }
}

void HeadlessPlatform::SetClock(const ClockTime& t) {
  using namespace std::chrono;
  auto days = sys_days{year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)}};
  // For 9:05:07.00 the time of day adds ((9 * 60 + 5) * 60 + 7) * 1000 = 32,707,000 ms.
  epochMs_ = duration_cast<milliseconds>(days.time_since_epoch()).count() +
             ((static_cast<std::int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.hundredths * 10;
  elapsedMs_ = 0;
}

void HeadlessPlatform::AdvanceClock(std::uint64_t ms) {
  epochMs_ += static_cast<std::int64_t>(ms);
  elapsedMs_ += ms;
}

ClockTime HeadlessPlatform::Now() {
  using namespace std::chrono;
  // Rounding down, not toward zero, keeps msOfDay from going negative for dates before 1970.
  sys_days days = floor<std::chrono::days>(sys_time<milliseconds>{milliseconds{epochMs_}});
  year_month_day ymd{days};
  std::int64_t msOfDay = epochMs_ - duration_cast<milliseconds>(days.time_since_epoch()).count();
  ClockTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<int>(msOfDay / 3'600'000);
  t.minute = static_cast<int>(msOfDay / 60'000 % 60);
  t.second = static_cast<int>(msOfDay / 1000 % 60);
  t.hundredths = static_cast<int>(msOfDay / 10 % 100);
  return t;
}

void HeadlessPlatform::Sleep(std::uint32_t ms) {
  if (onWait) onWait(ms);
  // Counts sleeps alone and survives SetClock, unlike elapsedMs_.
  sleptMs_ += ms;
  AdvanceClock(ms);
}

std::string HeadlessPlatform::Text(int row, int col, int width) const {
  std::string out;
  // A width past the right margin is cut: column 70 with width 80 gives ten cells.
  for (int c = col; c < col + width && c < kCols; ++c) out += cp437::ToUtf8(At(row, c).ch);
  return out;
}

std::string HeadlessPlatform::Rows(int first, int last, int col, int width) const {
  std::string out;
  for (int r = first; r <= last; ++r) {
    if (r > first) out += '\n';
    out += Text(r, col, width);
  }
  return out;
}

// One letter per cell, so letter i belongs to column col + i.
std::string HeadlessPlatform::Attrs(int row, int col, int width) const {
  std::string out;
  for (int c = col; c < col + width && c < kCols; ++c) {
    switch (At(row, c).attr) {
      case 0x07: out += '.'; break;
      case 0x0F: out += '#'; break;
      case 0x70: out += 'R'; break;
      case 0x00: out += '0'; break;
      default: out += '?'; break;
    }
  }
  return out;
}

}  // namespace misadose
