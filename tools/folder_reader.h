// Reading a data set back from its nine files the way the program reads
// them: through RecordFile, at the offsets of records/layout.h. Whatever the
// program would read wrongly, or could not hold, is a problem. No more of a
// file is read than a data set can use (limits::LargestFileSize).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/data_files.h"
#include "tools/data_set.h"
#include "tools/json.h"

namespace misadose::data {

struct Problem {
  std::string file;
  std::uint32_t offset = 0;
  std::string what;
  // For a problem of what a field holds, or of what the program never
  // reads, what the dump writes in its place so that the data set built
  // from it shows what this one shows; empty where a source cannot give
  // what the program shows (a missing file, a count or offset it misreads).
  std::string inDump;
  // The incident whose field it is (1 to 19; 0 for a problem of the files
  // no incident owns, or of a whole file), and the field ("entry 2 line 1",
  // "offset"); empty for a problem of a whole file.
  std::uint32_t incident = 0;
  std::string field;
};
// "file: offset: what"
std::string Describe(const Problem& problem);

struct FolderContents {
  DataSet dataSet;                // as the program shows it, as far as it could be read
  std::vector<Problem> problems;  // in file order
  // True when every problem is one the dump can write around.
  bool Dumpable() const;
};

// One data file as read from its folder.
struct LoadedFile {
  std::string failure;     // why it could not be opened or read; empty when it was read
  std::uint64_t size = 0;  // its whole size
  std::string bytes;       // its first bytes, no more than the limit asked for
};
// Loads the file `name`, at most `limit` bytes of it.
using FileLoader = std::function<LoadedFile(std::string_view name, std::uint64_t limit)>;

// Reads the files the loader gives.
FolderContents ReadFolder(const FileLoader& load);
// Reads the files that `files` opens by name; one that does not open is
// "missing, or not a regular file", as DataFiles gives no reason.
FolderContents ReadFolder(const DataFiles& files);

// The data files of one folder on disk, opened the way the program opens
// them (a regular file, by plain name), with their sizes and the system's
// reason for a file that cannot be opened or read.
class FolderFiles {
 public:
  explicit FolderFiles(const std::string& folder);
  ~FolderFiles();
  FolderFiles(const FolderFiles&) = delete;
  FolderFiles& operator=(const FolderFiles&) = delete;

  // Empty when the folder opened; else the system's reason.
  const std::string& failure() const { return failure_; }
  LoadedFile Load(std::string_view name, std::uint64_t limit) const;

 private:
  int fd_ = -1;
  std::string failure_;
};

// What `check` writes: every problem, then a summary naming `folder`.
// `status` becomes the exit status: 0 when the files read correctly, 1
// when there are problems.
std::string CheckReport(const FolderContents& contents, std::string_view folder, int& status);

// What `check --format json` writes: a JSON array of one object per
// problem, with its file, byte offset, incident and field (null where it
// has none) and message.
std::string CheckReportJson(const FolderContents& contents);

// The findings CheckReportJson writes, one per problem.
std::vector<Finding> CheckFindings(const FolderContents& contents);

// The `check` command on the files `files` opens.
int CheckFolder(const DataFiles& files, std::string_view folder, std::ostream& out);

}  // namespace misadose::data
