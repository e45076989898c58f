// Reading a data set back from its nine files the way the program reads
// them: through RecordFile, at the offsets of topics/layout.h. Whatever the
// program would read wrongly, or could not hold, is a problem.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform.h"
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

// Reads the files that `platform` opens by name.
FolderContents ReadFolder(Platform& platform);

// The `check` command: lists every problem of the files `platform` opens,
// then a summary naming `folder`. Returns the exit status: 0 when the files
// read correctly, 1 when there are problems.
int CheckFolder(Platform& platform, std::string_view folder, std::ostream& out);

// A platform with nothing but the data files of one folder.
class FolderPlatform final : public Platform {
 public:
  explicit FolderPlatform(std::string_view folder) : files_(folder) {}
  void Bell() override {}
  bool KeyWaiting() override { return false; }
  KeyStroke TakeKey() override { return {}; }
  ClockTime Now() override { return {}; }
  void Sleep(std::uint32_t) override {}
  std::unique_ptr<DataFile> OpenDataFile(std::string_view name) override { return files_.Open(name); }
  void SetBreakEnabled(bool) override {}

 private:
  DirectoryFiles files_;
};

}  // namespace misadose::data
