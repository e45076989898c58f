// Reading a data set from its source: one TOML file in UTF-8. Every text
// becomes code page 437 and must fit its field; every list must fit the
// program's tables. tools/README.md describes the format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data_set.h"

namespace misadose::data {

// One error of a source, in parts.
struct SourceError {
  std::uint32_t line = 1;
  std::string field;  // "incident.6.toxicity.3.line"; empty for the source as a whole
  std::string what;
  // For a note of a timeline: the character of the line (from 1) the time
  // is drawn at.
  std::optional<std::uint32_t> column;
  // The incident the field belongs to (1 to 19), or 0.
  std::uint32_t Incident() const;
};

struct SourceResult {
  std::optional<DataSet> dataSet;  // only when the whole source is valid
  // "FILE:LINE: FIELD: what is wrong", in source order.
  std::vector<std::string> errors;
  // The same errors in parts, in the same order.
  std::vector<SourceError> details;
  // What builds but does not show as written (a time between the scale's
  // columns), in source order; notes do not stop a build.
  std::vector<SourceError> notes;
};

// `fileName` names the source in the errors. A source larger than
// limits::kSourceBytes, or nested deeper or holding more keys and items
// than limits::kSourceNesting and kSourceValues allow, is refused before
// the TOML parser sees it; `fileSize`, when the caller read only the start
// of a larger file, is its whole size for the message.
SourceResult ReadSource(std::string_view text, std::string_view fileName, std::uint64_t fileSize = 0);

}  // namespace misadose::data
