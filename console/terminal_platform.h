// The platform on the user's terminal, through curses.
//
// The mirror is shown only when the program is about to wait (a key poll,
// a sleep), and then only the cells that changed since the last showing.
// On xterm-like terminals the presenter writes those changes itself, in
// fewer bytes than curses' update would; curses makes the full repaints.
// A key poll with no key waiting sleeps until a key arrives or the clock
// reaches its next second, so a waiting screen wakes about once a second.
// The mouse comes through curses' mouse support (on xterm-like terminals,
// SGR 1006 reports) as input beside the keys.
#pragma once

#include <memory>
#include <string>

#include "console/platform.h"

namespace misadose {

class TerminalPlatform final : public Platform {
 public:
  // Takes over the terminal on standard input and output; with `mouse`,
  // asks it to report the mouse (clicks of the first button and the
  // wheel), where its description says how. On failure returns null with
  // a one-line reason in `error`.
  static std::unique_ptr<TerminalPlatform> Start(std::string& error, bool mouse = true);
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  void Bell() override;
  bool KeyWaiting() override;
  KeyStroke TakeKey() override;
  Input TakeInput() override;
  ClockTime Now() override;
  void Sleep(std::uint32_t ms) override;
  void SetBreakEnabled(bool enabled) override;

  // Gives the terminal back: unread input dropped, modes restored, cursor
  // shown, main screen back. Also done by the destructor.
  void Stop();

  // Async-signal-safe: puts the terminal back the way it was found, for
  // an exit that cannot go through Stop (a fatal error).
  static void EmergencyRestore();

 private:
  struct Curses;
  TerminalPlatform();

  void Present();
  // Waits up to timeoutMs (-1: no limit) for input, then takes all that
  // arrived into the key queue. Returns when input came or time ran out.
  void Pump(int timeoutMs);
  void ReadInput();
  // Hands the decoder's pending part over once the escape delay (or a
  // paste's idle time) has passed since the last character; returns how
  // long a wait of `timeoutMs` (-1: no limit) may last before that is due.
  int ExpireWithin(int timeoutMs);
  void HandleResize();

  std::unique_ptr<Curses> curses_;
};

}  // namespace misadose
