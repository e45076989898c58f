// The data files, opened read-only by plain name: from a folder on disk for
// the program, from memory for the tests, the soak and the fuzz targets.
// Nothing here knows the screen; the readers of the topics, the reports and
// the data tool all open their files through DataFiles.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace misadose {

// A data file opened read-only.
class DataFile {
 public:
  virtual ~DataFile() = default;
  // Reads up to into.size() bytes from `offset`; returns the number read,
  // 0 at or past the end of the file (a read error counts as the end).
  virtual std::size_t ReadAt(std::uint32_t offset, std::span<char> into) = 0;
  // The file's size in bytes (as far as an offset reaches). This one finds
  // it by reading; the files here know it without.
  virtual std::uint64_t Size();
};

// Where the data files are opened.
class DataFiles {
 public:
  virtual ~DataFiles() = default;
  // Opens a data file by plain name; null if it cannot be opened.
  virtual std::unique_ptr<DataFile> Open(std::string_view name) const = 0;

  // Why a data file that could not be opened cannot be read although it is
  // there ("Permission denied", "Is a directory"); empty when it is simply
  // missing, or when that cannot be told. Opens nothing the counters count.
  virtual std::string Unreadable(std::string_view /*name*/) const { return {}; }

  // Looks again for where the files are. A reader calls it before it opens
  // the files of one load, so that all of them come from one data set
  // while a data set replaced whole (as the data tool replaces a folder)
  // is read from the next load on.
  virtual void Refresh() const {}

  // Whether the folder read since the last Refresh no longer stands where
  // the files are looked for: the set was replaced (or taken away) since.
  // A file missing from such a folder may stand in the set there now.
  virtual bool Moved() const { return false; }

  // Which data set the files are opened from: a number that changes each
  // time Refresh finds the set replaced whole (a folder swapped for
  // another, as a rebuild swaps it; a set put in memory anew), and at no
  // other time. What was read under one number is of one set; a reader of
  // the screens that keeps what it read reads again once it changed.
  virtual std::uint64_t Generation() const { return 0; }

  // Another opener of the same set, with state of its own, so that it may
  // read on another thread while this one reads on its own; none where
  // there is no such opener (the files in memory).
  virtual std::unique_ptr<DataFiles> Another() const { return nullptr; }

  // System calls (or their equivalents in memory) made by the files opened
  // here, for the benchmarks and the caching tests.
  struct Counters {
    std::uint64_t opens = 0;
    std::uint64_t reads = 0;
  };
  const Counters& counters() const { return *counters_; }

 protected:
  std::shared_ptr<Counters> counters_ = std::make_shared<Counters>();
};

// A file's first `limit` bytes (fewer where it ends, or where a read comes
// back empty), in as few reads as that takes.
std::string ReadWhole(DataFile& file, std::uint64_t limit);

// The bytes of the nine data files, as far as they open.
std::uint64_t SetBytes(const DataFiles& files);

// Opens data files by plain name in a folder. Names with a path separator
// never open; neither does anything that is not a regular file (a FIFO
// would block the program, a folder cannot be read). The folder is held
// open, so that files keep coming from the same folder whatever is renamed;
// Refresh follows the folder's path (made absolute at the start) to the
// folder that stands there now.
class DirectoryFiles final : public DataFiles {
 public:
  explicit DirectoryFiles(std::string_view directory = ".");
  ~DirectoryFiles() override;
  DirectoryFiles(const DirectoryFiles&) = delete;
  DirectoryFiles& operator=(const DirectoryFiles&) = delete;

  std::unique_ptr<DataFile> Open(std::string_view name) const override;
  std::string Unreadable(std::string_view name) const override;
  void Refresh() const override;
  bool Moved() const override;
  std::uint64_t Generation() const override { return generation_; }
  // The folder at the same path.
  std::unique_ptr<DataFiles> Another() const override { return std::make_unique<DirectoryFiles>(path_); }

 private:
  std::string path_;
  mutable int dirFd_ = -1;
  mutable std::uint64_t generation_ = 0;
};

// Whether a reading lacked a file: the names of those it lacked, or no
// record where its file is missing.
inline bool Lacking(const std::vector<std::string_view>& missing) { return !missing.empty(); }
template <typename T>
bool Lacking(const std::optional<T>& read) {
  return !read.has_value();
}

// How often a reading of one set starts again from the set that stands
// there now, when files went missing because the set was replaced under it.
inline constexpr int kSetRounds = 8;

// Runs `read` (which opens the files it needs through `files` and tells
// what it lacked) on the set that stands there now; again, up to
// kSetRounds times in all, while files were missing from a set that was
// replaced meanwhile. So a file is missing only when the set read lacks it.
template <typename Read>
auto ReadFromOneSet(const DataFiles& files, Read read, int rounds = kSetRounds) {
  for (int round = 1;; ++round) {
    files.Refresh();
    auto got = read();
    if (!Lacking(got) || round >= rounds || !files.Moved()) return got;
  }
}

// The nine data files of another DataFiles, every one opened when it is
// made, from the folder that stands there then, and held open: what is
// read through it comes from that one data set, even after the set is
// replaced and its files removed (an open file stays readable), however
// often its readers ask to follow the folder (for one document of many
// topics). Where a file is missing because the set was replaced while
// they were opened, they are opened again from the new one, a bounded
// number of times; a file is missing only when the set it holds lacks it.
class PinnedFiles final : public DataFiles {
 public:
  // What is held of each file: the file open, or its bytes, read whole in
  // one go when it is pinned (for a reader that reads a whole set in many
  // small reads, at the cost of the set's size in memory while it lasts).
  enum class Holding { kOpenFiles, kBytes };

  explicit PinnedFiles(const DataFiles& files, int rounds = kSetRounds, Holding holding = Holding::kOpenFiles);
  std::unique_ptr<DataFile> Open(std::string_view name) const override;

 private:
  const DataFiles& files_;
  std::map<std::string, std::shared_ptr<DataFile>, std::less<>> held_;
};

// Data files held in memory and opened by plain name, as a folder's would
// be. A file opened stays as it was when it opened, whatever is put or
// removed afterwards. Put and Remove change files in place, as an edit in
// a folder would; ReplaceAll puts another set in the place of this one, as
// a rebuild swaps the folder whole, and so moves the Generation on.
class MemoryFiles final : public DataFiles {
 public:
  void Put(std::string_view name, std::string bytes);
  void Remove(std::string_view name);
  void ReplaceAll(const MemoryFiles& set);
  std::unique_ptr<DataFile> Open(std::string_view name) const override;
  std::uint64_t Generation() const override { return generation_; }

  // How often a file of this name was opened (or tried).
  int Opens(std::string_view name) const;

 private:
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> files_;
  mutable std::map<std::string, int, std::less<>> opens_;
  std::uint64_t generation_ = 0;
};

}  // namespace misadose
