// The platform on the user's terminal, through curses: a display and an
// input source in one, as both share the terminal.
//
// The mirror is shown when the program presents it (before it waits), and
// then only the cells that changed since the last showing (ScreenDamage).
// On xterm-like terminals the presenter writes those changes itself, in
// fewer bytes than curses' update would; curses makes the full repaints.
// A key poll with no key waiting sleeps until a key arrives or the clock
// reaches its next second, so a waiting screen wakes about once a second.
// The keys are the terminal's bytes, read by the program itself and
// decoded by KeyDecoder; curses gives only a resize and the console's
// mouse. The mouse comes through curses' mouse support (on xterm-like
// terminals, SGR 1006 reports) as input beside the keys. What is the terminal's alone
// stays here: the break (Ctrl-C), the signals that end the program, and a
// terminal that went away.
#pragma once

#include <memory>
#include <string>

#include "console/platform.h"

namespace misadose {

class TerminalPlatform final : public Display, public InputSource {
 public:
  // Takes over the terminal on standard input and output; with `mouse`,
  // asks it to report the mouse (clicks of the first button and the
  // wheel), where its description says how. On failure returns null with
  // a one-line reason in `error`.
  static std::unique_ptr<TerminalPlatform> Start(std::string& error, bool mouse = true);
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // --- Display ---
  void Present() override;

  // --- InputSource ---
  void Bell() override;
  bool InputQueued() const override;
  bool KeyWaiting() override;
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
