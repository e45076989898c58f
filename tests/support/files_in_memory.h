// The nine data files of a folder on disk (the sample data set, for most
// tests), held in memory so that every open is counted and the folder is
// read once. A file that cannot be read is an error naming it: the test's
// fixture is missing.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "records/data_files.h"
#include "records/layout.h"

namespace misadose::testing {

inline MemoryFiles FilesInMemory(const std::filesystem::path& folder) {
  MemoryFiles files;
  for (std::string_view name : layout::kFileNames) {
    std::ifstream in(folder / std::string(name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in) throw std::runtime_error("cannot read " + (folder / std::string(name)).string());
    files.Put(name, bytes.str());
  }
  return files;
}

}  // namespace misadose::testing
