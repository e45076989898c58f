// The one place the program waits. A screen is a key handler: RunModal
// waits for each key and hands it over until the handler says the screen
// is done. While it waits it keeps the clock running: every pass redraws
// the clock face and asks the keyboard for a key, and the platform sleeps
// there until a key arrives or the clock reaches its next second. The
// timed waits are here too.
#pragma once

#include <concepts>
#include <type_traits>

#include "console/keys.h"
#include "console/ui.h"

namespace misadose {

// What a key handler answers.
enum class Step { kStay, kDone };

// Whether a wait redraws the clock: not where a window covers the row it
// is on.
enum class Clock { kShown, kCovered };

// Waits for a key and takes it.
KeyStroke WaitForKey(Ui& ui, Clock clock = Clock::kShown);

// Hands each key to `onKey` until it answers Step::kDone.
template <typename OnKey>
  requires std::same_as<std::invoke_result_t<OnKey&, KeyStroke>, Step>
void RunModal(Ui& ui, OnKey&& onKey, Clock clock = Clock::kShown) {
  while (onKey(WaitForKey(ui, clock)) == Step::kStay) {
  }
}

// An "any key" prompt: waits for a key whose code is not 0 (the NUL key,
// Ctrl+@, never passes it); the key has no other effect.
void WaitForAnyKey(Ui& ui, Clock clock);

// Waits until the clock's seconds value has changed n times: between n - 1
// and n seconds. Keys pressed meanwhile stay waiting; the wait cannot be
// cut short. WaitSecondsShowingTime keeps the clock running meanwhile.
void WaitSeconds(Ui& ui, int n);
void WaitSecondsShowingTime(Ui& ui, int n);

}  // namespace misadose
