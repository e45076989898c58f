/*
 * Loads the files of a data folder and reports what is wrong with them. FolderFiles holds the
 * folder open and opens each file relative to it, so a load does not look up the folder's path
 * again. The problems found on reading become lines of text with an exit status, or findings for
 * JSON, in the order they were found.
 */
#include "tools/folder_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "records/data_files.h"
#include "tools/json.h"
#include "tools/output.h"

namespace misadose::data {

// Damage sets `status` to 1; notes alone do so when `strict` is set. One damage and two notes end
// in "3 findings in FOLDER: 1 damage, 2 notes".
std::string CheckReport(const FolderContents& contents, std::string_view folder, int& status, bool strict) {
  std::string out;
  for (const Problem& p : contents.problems) out += std::string(SeverityName(p.severity)) + ": " + Describe(p) + "\n";
  const std::size_t n = contents.problems.size();
  const std::size_t damage = contents.DamageCount();
  status = damage > 0 || (strict && n > 0) ? 1 : 0;
  if (n == 0) return out + "misadose-data: " + std::string(folder) + ": the nine data files read correctly\n";
  const std::size_t notes = n - damage;
  return out + "misadose-data: " + std::to_string(n) + (n == 1 ? " finding" : " findings") + " in " +
         std::string(folder) + ": " + std::to_string(damage) + " damage, " + std::to_string(notes) +
         (notes == 1 ? " note" : " notes") + "\n";
}

std::vector<Finding> CheckFindings(const FolderContents& contents) {
  std::vector<Finding> findings;
  for (const Problem& p : contents.problems) {
    findings.push_back({p.file, p.offset, std::nullopt, p.incident, p.field, p.what, std::string(SeverityName(p.severity)),
                        p.column, ""});
  }
  return findings;
}

std::string CheckReportJson(const FolderContents& contents) { return FindingsJson(CheckFindings(contents)); }

int CheckFolder(const DataFiles& files, std::string_view folder, std::ostream& out) {
  int status = 1;
  out << CheckReport(ReadFolder(files), folder, status);
  return status;
}

FolderFiles::FolderFiles(const std::string& folder) {
  // O_PATH gives a descriptor that serves as a base for openat without read permission on the
  // folder; O_DIRECTORY refuses anything that is not a folder. A failure is kept in failure_, not
  // thrown.
  fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) failure_ = Reason(errno);
}

FolderFiles::~FolderFiles() {
  if (fd_ >= 0) ::close(fd_);
}

LoadedFile FolderFiles::Load(std::string_view name, std::uint64_t limit) const {
  LoadedFile loaded;
  std::string file(name);
  // As the program opens it: a FIFO must not block, a terminal must not
  // become the tool's.
  int fd = ::openat(fd_, file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    loaded.failure = "cannot be opened: " + Reason(errno);
    return loaded;
  }
  struct stat st {};
  // Looks at the open descriptor, so the file checked is the one read.
  if (::fstat(fd, &st) != 0) {
    loaded.failure = "cannot be opened: " + Reason(errno);
  } else if (S_ISDIR(st.st_mode)) {
    loaded.failure = "cannot be opened: it is a folder";
  } else if (!S_ISREG(st.st_mode)) {
    loaded.failure = "cannot be opened: not a regular file, which the program does not open";
  } else {
    loaded.size = static_cast<std::uint64_t>(st.st_size);
    // `size` keeps the full length while at most `limit` bytes are read.
    loaded.bytes.resize(static_cast<std::size_t>(std::min(loaded.size, limit)));
    std::size_t got = 0;
    while (got < loaded.bytes.size()) {
      ssize_t n = ::pread(fd, loaded.bytes.data() + got, loaded.bytes.size() - got, static_cast<off_t>(got));
      // A signal came before any byte was read; the same offset is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        loaded.failure = "cannot be read: " + Reason(errno);
        break;
      }
      if (n == 0) break;  // it shrank since it was looked at
      got += static_cast<std::size_t>(n);
    }
    // Cuts off the part not filled, also after a failed read, which keeps the bytes read before
    // it.
    loaded.bytes.resize(got);
  }
  ::close(fd);
  return loaded;
}

}  // namespace misadose::data
