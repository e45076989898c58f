/*
 * Gives readers byte access to named data files, by pread on a folder's files or from strings held
 * in memory, behind one interface. A folder is held by descriptor, so opens keep going to the same
 * folder until Refresh finds another at the path. PinnedFiles opens the whole set of
 * layout::kFileNames in its constructor and tries again if the folder was swapped meanwhile, then
 * lends the held files to every reader. A read that fails looks the same as the end of the file:
 * both give 0 bytes.
 */
#include "records/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "records/layout.h"

namespace misadose {

// Works through ReadAt alone, for a kind of file with no cheaper way to tell its length. With 5
// bytes, offsets 1, 2 and 4 read and 8 does not; halving between 4 and 8 then rejects 6 and 5, so
// the last good offset is 4 and the size 5.
std::uint64_t DataFile::Size() {
  // The last byte that reads, found by doubling and halving the offset.
  char byte = 0;
  // The bound keeps the cast lossless and ends the doubling at 2^32, however long the file.
  auto reads = [&](std::uint64_t at) { return at <= UINT32_MAX && ReadAt(static_cast<std::uint32_t>(at), {&byte, 1}) == 1; };
  if (!reads(0)) return 0;
  std::uint64_t good = 0, bad = 1;
  while (reads(bad)) {
    good = bad;
    bad *= 2;
  }
  // Offset `good` reads and `bad` does not throughout, so the loop ends with the two adjacent.
  while (bad - good > 1) {
    const std::uint64_t mid = good + (bad - good) / 2;
    (reads(mid) ? good : bad) = mid;
  }
  return good + 1;
}

namespace {

// Owns the descriptor and closes it, hence no copies. The counters are shared, so they outlive the
// DataFiles that opened the file if need be.
class PosixDataFile final : public DataFile {
 public:
  PosixDataFile(int fd, std::shared_ptr<DataFiles::Counters> counters) : fd_(fd), counters_(std::move(counters)) {}
  ~PosixDataFile() override { ::close(fd_); }
  PosixDataFile(const PosixDataFile&) = delete;
  PosixDataFile& operator=(const PosixDataFile&) = delete;

  // pread takes its own offset and moves no file position, so readers sharing one descriptor do
  // not disturb each other. A call broken by a signal is repeated, and each attempt counts as a
  // read.
  std::size_t ReadAt(std::uint32_t offset, std::span<char> into) override {
    for (;;) {
      ++counters_->reads;
      ssize_t n = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return 0;
    }
  }
  std::uint64_t Size() override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  }

 private:
  int fd_;
  std::shared_ptr<DataFiles::Counters> counters_;
};

class MemoryDataFile final : public DataFile {
 public:
  MemoryDataFile(std::shared_ptr<const std::string> bytes, std::shared_ptr<DataFiles::Counters> counters)
      : bytes_(std::move(bytes)), counters_(std::move(counters)) {}

  std::size_t ReadAt(std::uint32_t offset, std::span<char> into) override {
    ++counters_->reads;
    // Must come before the subtraction below, which would wrap round for an offset past the end.
    if (offset >= bytes_->size()) return 0;
    std::size_t n = std::min(into.size(), bytes_->size() - offset);
    std::memcpy(into.data(), bytes_->data() + offset, n);
    return n;
  }
  std::uint64_t Size() override { return bytes_->size(); }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::shared_ptr<DataFiles::Counters> counters_;
};

}  // namespace

namespace {

// `directory` from the root: a relative one from the current folder, by the
// path it has now, so that it names the same place however the folder
// found there is replaced.
std::string Absolute(std::string_view directory) {
  std::string path(directory);
  if (path.empty() || path.front() == '/') return path;
  std::string cwd(4096, '\0');
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) return path;
  cwd.resize(std::strlen(cwd.c_str()));
  return cwd + "/" + path;
}

// Device and inode together identify a folder. If either fstat fails the two count as different.
bool SameFolder(int a, int b) {
  struct stat sa {}, sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

DirectoryFiles::DirectoryFiles(std::string_view directory) : path_(Absolute(directory)) {
  if (!path_.empty()) dirFd_ = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Changes folder only when another one stands at the path; files already opened from the old
// folder keep their own descriptors and stay readable.
void DirectoryFiles::Refresh() const {
  if (path_.empty()) return;
  const int now = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (now < 0) return;  // nothing there now: keep reading what was
  if (dirFd_ >= 0 && SameFolder(now, dirFd_)) {
    ::close(now);
    return;
  }
  if (dirFd_ >= 0) ::close(dirFd_);
  dirFd_ = now;
  // The folder held before stays open until here, so the new one cannot
  // have its identity: every swap is seen.
  ++generation_;
}

// Only looks, and leaves the held folder as it is. A path that no longer opens counts as moved,
// since a swap may be half done.
bool DirectoryFiles::Moved() const {
  if (path_.empty() || dirFd_ < 0) return false;
  const int now = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (now < 0) return true;
  const bool moved = !SameFolder(now, dirFd_);
  ::close(now);
  return moved;
}

DirectoryFiles::~DirectoryFiles() {
  if (dirFd_ >= 0) ::close(dirFd_);
}

std::unique_ptr<DataFile> DirectoryFiles::Open(std::string_view name) const {
  // A slash could lead out of the folder, and a NUL would cut the name short at c_str(), opening a
  // different file.
  if (dirFd_ < 0 || name.empty() || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return nullptr;
  }
  std::string file(name);
  ++counters_->opens;
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  int fd = ::openat(dirFd_, file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Checked on the open descriptor rather than by name, so the file tested is the one that will be
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixDataFile>(fd, counters_);
}

// Empty means no obstacle was found, and also covers a missing file or a name that Open refuses.
// The type is tested before the trial open, so a folder or a FIFO gets its own message.
std::string DirectoryFiles::Unreadable(std::string_view name) const {
  if (dirFd_ < 0 || name.empty() || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return {};
  }
  const std::string file(name);
  struct stat st {};
  if (::fstatat(dirFd_, file.c_str(), &st, 0) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  const int fd = ::openat(dirFd_, file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return {};
}

namespace {

// One held file, lent to each reader that opens it.
class HeldFile final : public DataFile {
 public:
  explicit HeldFile(std::shared_ptr<DataFile> file) : file_(std::move(file)) {}
  std::size_t ReadAt(std::uint32_t offset, std::span<char> into) override { return file_->ReadAt(offset, into); }
  std::uint64_t Size() override { return file_->Size(); }

 private:
  std::shared_ptr<DataFile> file_;
};

}  // namespace

std::string ReadWhole(DataFile& file, std::uint64_t limit) {
  std::string bytes(static_cast<std::size_t>(std::min(file.Size(), limit)), '\0');
  std::size_t got = 0;
  // ReadAt may return fewer bytes than asked, so reading goes on until the buffer is full or
  // nothing comes. A file that shrank after Size() ends early, and the resize drops the unread
  // tail.
  while (got < bytes.size()) {
    const std::size_t n = file.ReadAt(static_cast<std::uint32_t>(got), std::span<char>(bytes).subspan(got));
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

std::uint64_t SetBytes(const DataFiles& files) {
  std::uint64_t sum = 0;
  for (std::string_view name : layout::kFileNames) {
    // A file that does not open adds nothing to the sum.
    if (std::unique_ptr<DataFile> file = files.Open(name)) sum += file->Size();
  }
  return sum;
}

namespace {

// A file's bytes, read whole; counted as the file's own reads.
std::shared_ptr<DataFile> BytesOf(DataFile& file, const std::shared_ptr<DataFiles::Counters>& counters) {
  return std::make_shared<MemoryDataFile>(
      std::make_shared<const std::string>(ReadWhole(file, std::numeric_limits<std::uint32_t>::max())), counters);
}

}  // namespace

PinnedFiles::PinnedFiles(const DataFiles& files, int rounds, Holding holding) : files_(files) {
  for (int round = 1;; ++round) {
    files_.Refresh();
    // Drops what an earlier round held, so that files of two folders are never mixed.
    held_.clear();
    bool whole = true;
    for (std::string_view name : layout::kFileNames) {
      std::unique_ptr<DataFile> f = files_.Open(name);
      if (f) {
        // With kBytes the contents are copied now and the file is closed at the end of this pass;
        // otherwise the open file itself is kept.
        held_.emplace(std::string(name), holding == Holding::kBytes ? BytesOf(*f, counters_) : std::move(f));
      } else {
        whole = false;
      }
    }
    // A file missing from a folder that has not moved is really absent, so another round would not
    // help. When the rounds run out, the incomplete set is kept.
    if (whole || round >= rounds || !files_.Moved()) return;
  }
}

std::unique_ptr<DataFile> PinnedFiles::Open(std::string_view name) const {
  auto it = held_.find(name);
  if (it != held_.end()) return std::make_unique<HeldFile>(it->second);
  // Not one of the nine: opened where the held ones stand. One of them
  // that is not held is missing from that set.
  if (std::ranges::find(layout::kFileNames, name) != layout::kFileNames.end()) return nullptr;
  return files_.Open(name);
}

void MemoryFiles::Put(std::string_view name, std::string bytes) {
  // Puts a new string in place of the old one instead of changing it, so a file already open goes
  // on reading its former bytes.
  files_.insert_or_assign(std::string(name), std::make_shared<const std::string>(std::move(bytes)));
}

void MemoryFiles::Remove(std::string_view name) {
  if (auto it = files_.find(name); it != files_.end()) files_.erase(it);
}

// Shares the other set's strings without copying them and counts as a swap of the folder; the
// tallies of opens carry on.
void MemoryFiles::ReplaceAll(const MemoryFiles& set) {
  files_ = set.files_;
  ++generation_;
}

std::unique_ptr<DataFile> MemoryFiles::Open(std::string_view name) const {
  ++counters_->opens;
  auto [count, inserted] = opens_.try_emplace(std::string(name), 0);
  // Counted before the lookup, so attempts on a missing file show in Opens too.
  ++count->second;
  auto it = files_.find(name);
  if (it == files_.end()) return nullptr;
  return std::make_unique<MemoryDataFile>(it->second, counters_);
}

int MemoryFiles::Opens(std::string_view name) const {
  auto it = opens_.find(name);
  return it == opens_.end() ? 0 : it->second;
}

}  // namespace misadose
