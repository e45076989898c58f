// The one place the program waits. A screen is a handler of keys (and, if
// it takes them, of mouse events): RunModal waits for each one and hands it
// over until the handler says the screen is done. While it waits it keeps
// the clock running: every pass redraws the clock face and asks the
// keyboard for input, and the platform sleeps there until input arrives or
// the clock reaches its next second. The timed waits are here too, and the
// key help: a screen that names its keys has them shown on F1.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "console/input.h"
#include "console/keys.h"
#include "console/pick_list.h"
#include "console/screen.h"
#include "console/ui.h"

namespace misadose {

// What a key handler answers.
enum class Step { kStay, kDone };

// How a screen's wait for keys ended, and so how the screen goes back:
// kBack when its handler was done (ESC, or a choice the screen returns);
// kLeft when something chosen in Find over it leads elsewhere: the screen
// goes back at once, removing its windows as ESC would, without waiting
// again, and says kLeft to its caller, up to the one who offered Find.
enum class Ended { kBack, kLeft };

// Find over a screen, as the one who offers it runs it (the main loop,
// which passes it down to the screens it shows): ESC there gives the
// screen back as it was (kBack); a match chosen (kLeft) is held by the
// offerer, for when the screens have gone back.
class FindOver {
 public:
  virtual Ended Open() = 0;

 protected:
  ~FindOver() = default;
};

// Whether a wait redraws the clock: not where a window covers the row it
// is on.
enum class Clock { kShown, kCovered };

// Whether a wait takes the characters of text pasted into the terminal
// (as keystrokes marked pasted). Only Find's query does; everywhere else a
// paste is passed over, so that its line ends choose nothing.
enum class Paste { kIgnored, kTaken };

// The keys a screen takes, one short line each ("Up, Down   move the
// highlight"), as the key help lists them.
using KeyHelp = std::span<const std::string_view>;

// Waits for a key or a mouse event and takes it: the platform idles in
// InputSource::KeyWaiting, between redraws of the clock face. Where a
// source answers no at once (within a millisecond) with its clock standing
// still, against its contract, the wait rests kPollRestMs a poll instead
// of spinning.
inline constexpr std::uint32_t kPollRestMs = 10;
Input WaitForInput(Ui& ui, Clock clock = Clock::kShown, Paste paste = Paste::kIgnored);
// Waits for a key and takes it; mouse events are passed over.
KeyStroke WaitForKey(Ui& ui, Clock clock = Clock::kShown);

// The key help: `help` in a small framed window over the middle of the
// screen until the next key (other than the NUL key) or click, which does
// nothing else; then the screen, its current window and the cursor are as
// they were.
void ShowKeyHelp(Ui& ui, KeyHelp help, Clock clock = Clock::kShown);

template <typename OnInput>
concept InputHandler = std::same_as<std::invoke_result_t<OnInput&, const Input&>, Step>;
template <typename OnKey>
concept KeyHandler = std::same_as<std::invoke_result_t<OnKey&, KeyStroke>, Step>;

// Runs `find` over the screen; the screen, its current window and the
// cursor are as they were after it.
Ended OpenFindOver(Ui& ui, FindOver& find);

// Hands each input to `onInput` until it answers Step::kDone (kBack). A
// handler of keystrokes alone is handed the keys and none of the mouse.
// With `help`, F1 shows it (ShowKeyHelp) and never reaches the handler.
// With `find`, '/' and F3 open it over the screen and never reach the
// handler either; a match chosen there ends the wait at once (kLeft).
// Pasted text reaches the handler only with Paste::kTaken.
template <typename OnInput>
  requires InputHandler<OnInput> || KeyHandler<OnInput>
Ended RunModal(Ui& ui, OnInput&& onInput, KeyHelp help, Clock clock = Clock::kShown, Paste paste = Paste::kIgnored,
               FindOver* find = nullptr) {
  for (;;) {
    const Input in = WaitForInput(ui, clock, paste);
    if (!help.empty() && in.IsKey() && !in.pasted && IsFunctionKey(in.key, 1)) {
      ShowKeyHelp(ui, help, clock);
      continue;
    }
    if (find != nullptr && in.IsKey() && !in.pasted && AsksForFind(in.key)) {
      if (OpenFindOver(ui, *find) == Ended::kLeft) return Ended::kLeft;
      continue;
    }
    if constexpr (InputHandler<OnInput>) {
      if (onInput(in) == Step::kDone) return Ended::kBack;
    } else {
      if (in.IsKey() && onInput(in.key) == Step::kDone) return Ended::kBack;
    }
  }
}

// A screen that offers Find, with its key help.
template <typename OnInput>
  requires InputHandler<OnInput> || KeyHandler<OnInput>
Ended RunModal(Ui& ui, OnInput&& onInput, KeyHelp help, FindOver* find) {
  return RunModal(ui, onInput, help, Clock::kShown, Paste::kIgnored, find);
}

template <typename OnInput>
  requires InputHandler<OnInput> || KeyHandler<OnInput>
Ended RunModal(Ui& ui, OnInput&& onInput, Clock clock = Clock::kShown) {
  return RunModal(ui, onInput, KeyHelp{}, clock);
}

// An "any key" prompt: waits for a key whose code is not 0 (the NUL key,
// Ctrl+@, never passes it) or a click anywhere; it has no other effect.
void WaitForAnyKey(Ui& ui, Clock clock);

// Waits until the clock's seconds value has changed n times: between n - 1
// and n seconds. Keys pressed meanwhile stay waiting; the wait cannot be
// cut short. WaitSecondsShowingTime keeps the clock running meanwhile.
void WaitSeconds(Ui& ui, int n);
void WaitSecondsShowingTime(Ui& ui, int n);

// --- The mouse, for the screens' handlers ---

// The key an input stands for on a screen whose list (or menu) lies in
// `list`: a keystroke itself; a turn of the wheel over the list, Up or Down
// (one line or item a notch); anything else the NUL key, which no screen
// acts on.
KeyStroke KeyOf(const Input& in, const Rect& list);

// For a click inside `area`, the row of the area it landed on (0 for the
// area's top row); nothing for any other input.
std::optional<int> ClickedRow(const Input& in, const Rect& area);

// One input of a menu in `window` whose item i stands on row lines.top + i:
// a click on an item highlights it and counts as Enter; a key that moves
// the highlight moves it. draw(i, attribute) redraws the item left and the
// one reached. Returns the key the menu has still to act on (Enter after a
// click), or nothing when the input only moved the highlight.
template <typename Draw>
std::optional<KeyStroke> MenuInput(PickList& pick, const Input& in, const Rect& window, const Rect& lines,
                                   Draw draw) {
  const int from = pick.Selected();
  KeyStroke key = KeyOf(in, window);
  if (const std::optional<int> row = ClickedRow(in, lines)) {
    pick.Select(*row);
    key = keys::kEnter;
  }
  if (pick.Move(key) || pick.Selected() != from) {
    draw(from, kAttrNormal);
    draw(pick.Selected(), kAttrSelected);
    if (key.Code() != KeyEnter) return std::nullopt;
  }
  return key;
}

}  // namespace misadose
