// Small sources for the data tool's tests: every incident present with the
// case fields and the one management measure its screens need, the
// reference list, and whatever a test adds.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "tests/support/text.h"
#include "records/layout.h"

namespace misadose::data::testing {

using misadose::testing::Repeat;

using Bodies = std::array<std::string, layout::kIncidents>;

// The case keys every incident must give, with the values that leave them
// blank.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kCaseKeys = {{
    {"cases", "\"\""},
    {"deaths", "\"\""},
    {"age", "[]"},
    {"weight", "[]"},
    {"discovery", "[]"},
    {"dose", "[]"},
    {"normalized-dose", "[]"},
    {"prior-exposure", "[]"},
    {"death", "[]"},
}};

// The lines of one measure that says nothing.
inline std::string Measure(std::size_t incident) {
  return "[[incident." + std::to_string(incident) + ".management]]\nmeasure = \"Measure\"\nwhen = \"\"\ntext = []\n";
}

// An incident's body with the case keys it leaves out: they go after its
// own keys, before its first table, so the lines before that table keep
// their numbers.
inline std::string Completed(std::string_view body) {
  std::size_t tables = body.starts_with("[") ? 0 : body.find("\n[");
  tables = tables == std::string_view::npos ? body.size() : tables == 0 ? 0 : tables + 1;
  std::string keys(body.substr(0, tables));
  std::string missing;
  for (const auto& [key, blank] : kCaseKeys) {
    std::string k(key);
    if (!keys.starts_with(k + " =") && keys.find("\n" + k + " =") == std::string::npos) {
      missing += k + " = " + std::string(blank) + "\n";
    }
  }
  return keys + missing + std::string(body.substr(tables));
}

inline std::string WithReferences(std::string source) {
  if (source.find("[references]") == std::string::npos) source += "[references]\nlines = []\n";
  return source;
}

// Incident k's table holds bodies[k - 1] (TOML lines) and the case keys it
// lacks, then one measure. `after` follows the incidents (references,
// non-English references); an empty reference list ends the source unless
// it gives one.
inline std::string Source(const Bodies& bodies, std::string_view after = {}) {
  std::string s;
  for (std::size_t k = 1; k <= bodies.size(); ++k) {
    s += "[incident." + std::to_string(k) + "]\n" + Completed(bodies[k - 1]) + Measure(k);
  }
  return WithReferences(s + std::string(after));
}

// The number of lines Completed adds to a body without case keys.
inline constexpr int kAddedCaseLines = static_cast<int>(kCaseKeys.size());

// A source whose first line is "[incident.1]" and whose second is the first
// line of `body`, so a test can name the line of what it wrote (in a body
// that opens tables, those lines move down by the case keys it lacks).
// Incident 1's measure comes last, unless the test gives its own
// management.
inline std::string SourceWithIncident1(std::string_view body, bool withMeasure = true) {
  std::string s = "[incident.1]\n" + Completed(body);
  for (std::size_t k = 2; k <= layout::kIncidents; ++k) {
    s += "[incident." + std::to_string(k) + "]\n" + Completed("") + Measure(k);
  }
  if (withMeasure) s += Measure(1);
  return WithReferences(s);
}

}  // namespace misadose::data::testing
