// What the user does, as the screens receive it: a keystroke, or the mouse
// (a click of the first button, or a turn of the wheel) on a cell of the
// screen. The terminal side reports the mouse only where the terminal does
// and the user has not turned it off.
#pragma once

#include <cstdint>
#include <optional>

#include "console/keys.h"

namespace misadose {

struct MouseEvent {
  enum class Action : std::uint8_t { kClick, kWheelUp, kWheelDown };
  Action action = Action::kClick;
  int row = 0, col = 0;  // the screen cell, from 0
  friend constexpr bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

struct Input {
  constexpr Input() = default;
  constexpr Input(KeyStroke k) : key(k) {}  // NOLINT: a keystroke is an input
  constexpr Input(MouseEvent m) : mouse(m) {}  // NOLINT: so is the mouse

  KeyStroke key{};                  // with no mouse event
  std::optional<MouseEvent> mouse;  // the mouse, when it is one
  // A character of text pasted into the terminal, not typed: only a
  // screen that takes pasted text sees it (console/modal.h).
  bool pasted = false;

  constexpr bool IsKey() const { return !mouse.has_value(); }
  constexpr bool IsClick() const { return mouse && mouse->action == MouseEvent::Action::kClick; }
  constexpr bool IsWheel() const { return mouse && mouse->action != MouseEvent::Action::kClick; }
  friend constexpr bool operator==(const Input&, const Input&) = default;
};

}  // namespace misadose
