// The time axis that the onset, duration and stop timelines of the toxicity
// and therapy lines are drawn against. It is not linear: each label starts
// at its own column of the 45-character scale.
#pragma once

#include <array>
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

// Timeline symbols.
inline constexpr char kStart = "├"_cp.bytes[0];
inline constexpr char kStop = "┤"_cp.bytes[0];
inline constexpr char kDuration = "─"_cp.bytes[0];
inline constexpr char kBeyond = '>';  // more than 60 days
inline constexpr char kFatality = "√"_cp.bytes[0];

}  // namespace misadose::timescale
