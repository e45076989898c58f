// Titles of the full-width topic windows that the user leaves with ESC: the
// topic's name, a run of 35 "═" and "ESC returns", centred in the top edge.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/codepage437.h"

namespace misadose {

inline constexpr std::size_t kTitleRunLength = 35;
inline constexpr std::string_view kTitleTail = "ESC returns";

inline std::string EscTitle(std::string_view name) {
  std::string title(name);
  title.append(kTitleRunLength, "═"_cp.bytes[0]);
  title.append(kTitleTail);
  return title;
}

}  // namespace misadose
