// A look over a source before the TOML parser reads it. The parser builds
// a tree of the whole document, and recurses through it, so a source of
// keys dotted or tables nested thousands deep would exhaust its stack, and
// one of millions of list items its memory. The scan follows the TOML
// syntax only as far as it needs to (strings, comments, headers, keys,
// lists and inline tables), counts how deep each key and value lies and
// how many there are, and stops at the first past the limits of
// tools/data_set.h. What is not valid TOML it leaves to the parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace misadose::data {

struct ScanError {
  std::uint32_t line = 1;
  std::string what;
};

struct ScanLimits {
  std::uint64_t nesting;        // how deep a key or value may lie
  std::uint64_t values;         // keys, headers and list items in all
  std::uint64_t nestingNeeded;  // what a data set needs, for the messages
  std::uint64_t valuesNeeded;
};

// The first place where the source passes a limit; nothing if it passes
// none.
std::optional<ScanError> ScanSource(std::string_view text, const ScanLimits& limits);

}  // namespace misadose::data
