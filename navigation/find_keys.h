// Find as the menus offer it: the keys that open it (AsksForFind, '/' or
// F3), a letter typed there, what a menu returns for them, and the line on
// row 24 that says so.
#pragma once

#include <optional>
#include <string_view>

#include "console/keys.h"
#include "console/ui.h"
#include "console/windows.h"

namespace misadose {

// What a menu returns when the user asks for Find there: '/', F3, or a
// letter, which Find's query then starts with.
struct FindAsked {
  std::optional<char> typed;
};

// What a menu returns after ESC.
struct Back {};

// A letter, which opens Find with the letter typed; nothing for any other
// key.
constexpr std::optional<char> TypedLetter(KeyStroke key) {
  const bool letter = (key.ch >= 'a' && key.ch <= 'z') || (key.ch >= 'A' && key.ch <= 'Z');
  if (!letter) return std::nullopt;
  return static_cast<char>(key.ch);
}

// The dim line on row 24 under a menu that offers Find, in a window of its
// own below the menu's (it goes when the handle does). A `note` (at most
// kHintNoteWidth characters) stands after the hint, bright (not in the
// selection bar's colours, which mark the highlighted line).
inline constexpr int kHintNoteCol = 37;
inline constexpr int kHintNoteWidth = kCols - kHintNoteCol;
ScopedWindow FindHintLine(Ui& ui, std::string_view note = {});

}  // namespace misadose
