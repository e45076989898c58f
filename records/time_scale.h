// The time axis that the onset, duration and stop timelines of the toxicity
// and therapy lines are drawn against. It is not linear: each label starts
// at its own column of the 45-character scale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/codepage437.h"

namespace misadose::timescale {

inline constexpr auto kScale = "0h──2h────6h──12h─24h─48h─4d──8d──16d─30d─60d"_cp;
static_assert(kScale.size() == 45);

struct Label {
  std::string_view text;
  std::uint32_t column;  // first column of the label on the scale
  std::uint32_t hours;   // the time it marks
};
inline constexpr std::array<Label, 11> kLabels = {{{"0h", 0, 0},
                                                   {"2h", 4, 2},
                                                   {"6h", 10, 6},
                                                   {"12h", 14, 12},
                                                   {"24h", 18, 24},
                                                   {"48h", 22, 48},
                                                   {"4d", 26, 96},
                                                   {"8d", 30, 192},
                                                   {"16d", 34, 384},
                                                   {"30d", 38, 720},
                                                   {"60d", 42, 1440}}};

// The scale column of a time in hours: between two neighbouring labels a
// time falls in proportion to its hours, rounded to the nearest column; a
// time of 0 or less is column 0, one past 60 days the column of "60d".
std::uint32_t ScaleColumn(double hours);

// The other way: the time in hours a column stands for, the one whose
// unrounded place is that column, so that ScaleColumn(ColumnHours(c)) == c
// for every column up to that of "60d". The columns after it (the rest of
// the label) stand for 60 days too.
double ColumnHours(std::uint32_t column);

// Timeline symbols.
inline constexpr char kStart = "├"_cp.bytes[0];
inline constexpr char kStop = "┤"_cp.bytes[0];
inline constexpr char kDuration = "─"_cp.bytes[0];
inline constexpr char kBeyond = '>';  // more than 60 days
inline constexpr char kFatality = "√"_cp.bytes[0];

// What the timeline windows write around the scale, in code page 437. The
// toxicity window's heading stands over its list, whose lines it shows from
// its column 1, so that their characters 30 to 74 fall under the scale at
// column 31; its legend names the keys first, then from column
// kToxicityLegendSymbols the symbols. The therapy chart writes its heading
// and the scale at column 32, over the characters 32 to 76 of its lines,
// which it shows from column 0, and its legend at column 1.
inline constexpr std::string_view kToxicityHeading =
    "Cases (fatalities)                     Mean onset, duration, and stop times:";
inline constexpr auto kToxicityLegend =
    "Cursor moves up and down  ──  ├ = start     ┤ = stop     > = more than 60 days"_cp;
inline constexpr std::size_t kToxicityLegendSymbols = 30;
inline constexpr auto kTherapyHeading = "Onset, duration, and stop times:"_cp;
inline constexpr auto kTherapyLegend = "√=fatality                      ├=start  ┤=stop  >=more than 60 days"_cp;
static_assert(kToxicityHeading.size() == 76 && kToxicityLegend.size() == 78 && kTherapyLegend.size() == 68);
static_assert(kToxicityLegend.bytes[kToxicityLegendSymbols] == kStart);

}  // namespace misadose::timescale
