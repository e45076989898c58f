// Findings as JSON, for the programs that read what the data tool finds
// (a data repository's own checks): one object per finding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace misadose::data {

// A JSON string of UTF-8 text, quotes included. Control characters are
// escaped; a byte that is not part of a UTF-8 character becomes U+FFFD, so
// that the output is always valid JSON.
std::string JsonString(std::string_view utf8);

// One finding of `check`, in a file of a data folder (at a byte offset) or
// in a source (at a line).
struct Finding {
  std::string file;
  std::optional<std::uint64_t> offset;
  std::optional<std::uint64_t> line;
  std::uint32_t incident = 0;  // 0: none (null)
  std::string field;           // empty: none (null)
  std::string message;
  std::string severity;                  // "damage" or "note"
  std::optional<std::uint64_t> column;  // the column (from 1) in the field or line, where one is known
  std::string folder;                    // the data folder of `file`; empty: none (a source)
};

// A JSON array, one object a line: "folder" (for a file of a data folder),
// "file", then "offset" or "line", then "column" where one is known,
// "incident", "field", "severity" and "message". An empty list is "[]".
// tools/findings.schema.json describes it.
std::string FindingsJson(const std::vector<Finding>& findings);

}  // namespace misadose::data
