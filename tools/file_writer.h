// Writing a data set as the nine data files: every field at its offset from
// records/layout.h, every index entry computed from the sizes of the blocks
// before it. Bytes the program never reads are blanks, and each line or
// record ends in CR LF so that the files read as text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data_set.h"

namespace misadose::data {

using layout::kFileNames;  // the nine files, in the order they are written and checked

struct FileImage {
  std::string_view name;
  std::string bytes;
};

// Where each incident's block starts in the three indexed data files.
struct BlockStarts {
  std::array<std::uint64_t, layout::kIncidents> tox{};
  std::array<std::uint64_t, layout::kIncidents> therapy{};
  std::array<std::uint64_t, layout::kIncidents> manage{};
};
BlockStarts ComputeBlockStarts(const DataSet& dataSet);

// The largest offset an entry of the index can hold.
std::uint64_t MaxIndexOffset(const layout::IndexFile& index);

// The nine files in the order of kFileNames. The data set must keep to the
// fields and limits (ReadSource makes sure of that); a text too long for
// its field is a programming error (std::logic_error).
std::vector<FileImage> BuildFiles(const DataSet& dataSet);

}  // namespace misadose::data
