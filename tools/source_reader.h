// Reading a data set from its source: one TOML file in UTF-8. Every text
// becomes code page 437 and must fit its field; every list must fit the
// program's tables. tools/README.md describes the format.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data_set.h"

namespace misadose::data {

struct SourceResult {
  std::optional<DataSet> dataSet;  // only when the whole source is valid
  // "FILE:LINE: FIELD: what is wrong", in source order.
  std::vector<std::string> errors;
};

// `fileName` names the source in the errors.
SourceResult ReadSource(std::string_view text, std::string_view fileName);

}  // namespace misadose::data
