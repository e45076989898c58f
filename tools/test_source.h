// Small sources for the data tool's tests: every incident present with the
// one management measure the menu needs, and whatever a test adds.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "tests/support/text.h"
#include "records/layout.h"

namespace misadose::data::testing {

using misadose::testing::Repeat;

using Bodies = std::array<std::string, layout::kIncidents>;

// Incident k's table holds bodies[k - 1] (TOML lines), then one measure.
// `after` follows the incidents (references, non-English references).
inline std::string Source(const Bodies& bodies, std::string_view after = {}) {
  std::string s;
  for (std::size_t k = 1; k <= bodies.size(); ++k) {
    s += "[incident." + std::to_string(k) + "]\n" + bodies[k - 1];
    s += "[[incident." + std::to_string(k) + ".management]]\nmeasure = \"Measure\"\n";
  }
  return s + std::string(after);
}

// A source whose first line is "[incident.1]" and whose second is the first
// line of `body`, so a test can name the line of what it wrote. Incident
// 1's measure comes last, unless the test gives its own management.
inline std::string SourceWithIncident1(std::string_view body, bool withMeasure = true) {
  std::string s = "[incident.1]\n" + std::string(body);
  for (std::size_t k = 2; k <= layout::kIncidents; ++k) {
    s += "[incident." + std::to_string(k) + "]\n";
    s += "[[incident." + std::to_string(k) + ".management]]\nmeasure = \"Measure\"\n";
  }
  if (withMeasure) s += "[[incident.1.management]]\nmeasure = \"Measure\"\n";
  return s;
}

}  // namespace misadose::data::testing
