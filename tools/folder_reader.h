// The data tool's side of reading data folders: the files of a folder on
// disk opened as the program opens them, and what `check` writes of the
// problems records/file_judgement.h finds.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/data_files.h"
#include "records/file_judgement.h"
#include "tools/data_set.h"
#include "tools/json.h"

namespace misadose::data {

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

// What `check` writes: every problem, each after its severity ("damage: "
// or "note: "), then a summary naming `folder`. `status` becomes the exit
// status: 1 when there is damage (or, with `strict`, any finding), else 0.
std::string CheckReport(const FolderContents& contents, std::string_view folder, int& status, bool strict = false);

// What `check --format json` writes: a JSON array of one object per
// problem, with its file, byte offset, column where one is known, incident
// and field (null where it has none), severity and message.
std::string CheckReportJson(const FolderContents& contents);

// The findings CheckReportJson writes, one per problem.
std::vector<Finding> CheckFindings(const FolderContents& contents);

// The `check` command on the files `files` opens.
int CheckFolder(const DataFiles& files, std::string_view folder, std::ostream& out);

}  // namespace misadose::data
