// What the key help (F1) of the topic screens says: the keys each screen
// takes, the mouse included.
#pragma once

#include <array>
#include <string_view>

namespace misadose::help {

// A list scrolled under a fixed window (cases, toxicities, references).
// Find opens over every topic screen.
inline constexpr std::string_view kFindLine = "/ or F3      Find, over this screen";

inline constexpr std::array<std::string_view, 6> kScrolledList = {
    "Up, Down     scroll a line",
    "PgUp, PgDn   scroll a window's height",
    "Home, End    to the first or the last lines",
    "The wheel    scrolls",
    kFindLine,
    "ESC          goes back",
};

// A scrolled text one level down: a therapy chart, a measure's text, an
// abstract; `back` says where ESC goes.
constexpr std::array<std::string_view, 6> ScrolledText(std::string_view back) {
  return {"Up, Down     scroll a line", "PgUp, PgDn   scroll a window's height",
          "Home, End    to the first or the last lines", "The wheel    scrolls", kFindLine, back};
}
inline constexpr auto kTherapyChart = ScrolledText("ESC          back to the indications");
inline constexpr auto kMeasureText = ScrolledText("ESC          back to the measures");
inline constexpr auto kAbstract = ScrolledText("ESC          back to the reference");

inline constexpr std::array<std::string_view, 7> kIndications = {
    "Up, Down     the previous or the next indication",
    "PgUp, PgDn   ten indications back or on",
    "Home, End    the first or the last indication",
    "The wheel    moves as Up and Down do",
    "Enter        the therapies reported for it (or a click)",
    kFindLine,
    "ESC          goes back",
};

inline constexpr std::array<std::string_view, 6> kMeasures = {
    "Up, Down     the previous or the next measure",
    "PgUp, Home   the first measure; PgDn, End the last",
    "The wheel    moves as Up and Down do",
    "Enter        the text of the measure (or a click on it)",
    kFindLine,
    "ESC          goes back",
};

inline constexpr std::array<std::string_view, 7> kNonEnglishList = {
    "Up, Down     the previous or the next reference",
    "PgUp, PgDn   ten references back or on",
    "Home, End    the first or the last reference",
    "The wheel    moves as Up and Down do",
    "Enter        its English abstract, if any (or a click)",
    kFindLine,
    "ESC          goes back",
};

}  // namespace misadose::help
