// Reading a data set back from its nine files the way the program reads
// them: through RecordFile, at the offsets of records/layout.h. Whatever the
// program would read wrongly, or could not hold, is a problem.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/data_files.h"
#include "tools/data_set.h"

namespace misadose::data {

struct Problem {
  std::string file;
  std::uint32_t offset = 0;
  std::string what;
};
// "file: offset: what"
std::string Describe(const Problem& problem);

struct FolderContents {
  DataSet dataSet;                // as far as it could be read
  std::vector<Problem> problems;  // in file order
};

// Reads the files that `files` opens by name.
FolderContents ReadFolder(const DataFiles& files);

// The `check` command: lists every problem of the files `files` opens,
// then a summary naming `folder`. Returns the exit status: 0 when the files
// read correctly, 1 when there are problems.
int CheckFolder(const DataFiles& files, std::string_view folder, std::ostream& out);

}  // namespace misadose::data
