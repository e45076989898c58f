#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <limits>
#include <string>

#include "records/data_files.h"
#include "records/layout.h"
#include "records/record_file.h"
#include "tests/support/scratch_dir.h"

namespace misadose {
namespace {

// A file that knows only how to read: its size is found by reading.
class ReadOnly final : public DataFile {
 public:
  explicit ReadOnly(std::size_t size) : size_(size) {}
  std::size_t ReadAt(std::uint32_t offset, std::span<char> into) override {
    if (offset >= size_) return 0;
    const std::size_t n = std::min(into.size(), size_ - offset);
    std::fill_n(into.data(), n, 'x');
    return n;
  }

 private:
  std::size_t size_;
};

TEST(DataFileSize, IsTheFilesLengthHoweverItIsKnown) {
  testing::ScratchDir dir;
  for (std::size_t size : {0u, 1u, 2u, 511u, 512u, 4097u, 1'000'000u}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(ReadOnly(size).Size(), size);
    MemoryFiles memory;
    memory.Put("cases.cdf", std::string(size, 'y'));
    EXPECT_EQ(memory.Open("cases.cdf")->Size(), size);
    dir.Write("cases.cdf", std::string(size, 'z'));
    DirectoryFiles folder(dir.str());
    EXPECT_EQ(folder.Open("cases.cdf")->Size(), size);
  }
}

std::string ReadAll(DataFile& f, std::uint32_t offset, std::size_t size) {
  std::string out(size, '\0');
  out.resize(f.ReadAt(offset, out));
  return out;
}

TEST(MemoryFiles, ReadsLikeAFileAndEndsWhereTheBytesEnd) {
  MemoryFiles files;
  files.Put("tox.cdx", std::string("0123456789", 10));
  auto f = files.Open("tox.cdx");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(*f, 0, 4), "0123");
  EXPECT_EQ(ReadAll(*f, 7, 8), "789") << "a read across the end stops there";
  EXPECT_EQ(ReadAll(*f, 10, 4), "") << "at the end";
  EXPECT_EQ(ReadAll(*f, std::numeric_limits<std::uint32_t>::max(), 512), "") << "far past the end";
  EXPECT_EQ(files.Open("tox.cdf"), nullptr) << "a name never put";
  EXPECT_EQ(files.Open(""), nullptr);
}

TEST(MemoryFiles, AnOpenFileKeepsItsBytesWhateverIsPutOrRemovedLater) {
  MemoryFiles files;
  files.Put("cases.cdf", "old bytes");
  auto before = files.Open("cases.cdf");
  files.Put("cases.cdf", "new");
  auto after = files.Open("cases.cdf");
  files.Remove("cases.cdf");
  EXPECT_EQ(ReadAll(*before, 0, 20), "old bytes");
  EXPECT_EQ(ReadAll(*after, 0, 20), "new");
  EXPECT_EQ(files.Open("cases.cdf"), nullptr);
  files.Remove("cases.cdf");  // removing what is not there is no error
}

TEST(MemoryFiles, CountsEveryOpenByNameAndEveryRead) {
  MemoryFiles files;
  files.Put("sortref.cdf", std::string("a\0b", 3));
  EXPECT_EQ(files.Opens("sortref.cdf"), 0);
  auto f = files.Open("sortref.cdf");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(*f, 0, 8), std::string("a\0b", 3)) << "every byte, NUL included";
  EXPECT_EQ(files.Open("nonrefs.cdf"), nullptr);
  EXPECT_EQ(files.Opens("sortref.cdf"), 1);
  EXPECT_EQ(files.Opens("nonrefs.cdf"), 1) << "a name that is not there counts as tried";
  EXPECT_EQ(files.counters().opens, 2u);
  EXPECT_EQ(files.counters().reads, 1u);
}

TEST(DirectoryFiles, OpensPlainNamesOfRegularFilesInItsFolderOnly) {
  testing::ScratchDir dir;
  dir.Write("cases.cdf", "on disk");
  DirectoryFiles files(dir.str());
  auto f = files.Open("cases.cdf");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(*f, 0, 20), "on disk");
  EXPECT_EQ(ReadAll(*f, 3, 2), "di");
  EXPECT_EQ(files.Open("tox.cdf"), nullptr) << "missing";
  EXPECT_EQ(files.Open("../cases.cdf"), nullptr) << "a path, not a plain name";
  EXPECT_EQ(files.Open(std::string_view("cases.cdf\0x", 11)), nullptr);
  EXPECT_EQ(DirectoryFiles(dir.str() + "/none").Open("cases.cdf"), nullptr) << "a folder that is not there";
}

TEST(DirectoryFiles, KeepToTheirFolderUntilRefreshFollowsItsPathToTheOneThereNow) {
  testing::ScratchDir dir;
  const std::filesystem::path set = dir.path() / "set";
  std::filesystem::create_directory(set);
  std::ofstream(set / "cases.cdf") << "old set";
  DirectoryFiles files(set.string());

  // Replaced whole, as the data tool does it: the new folder renamed in,
  // the old one aside and then removed.
  std::filesystem::create_directory(dir.path() / "new");
  std::ofstream(dir.path() / "new" / "cases.cdf") << "new set";
  std::filesystem::rename(set, dir.path() / "old");
  std::filesystem::rename(dir.path() / "new", set);
  EXPECT_EQ(ReadAll(*files.Open("cases.cdf"), 0, 20), "old set") << "until a refresh, the folder it opened";
  EXPECT_EQ(files.Generation(), 0u);
  files.Refresh();
  EXPECT_EQ(ReadAll(*files.Open("cases.cdf"), 0, 20), "new set");
  EXPECT_EQ(files.Generation(), 1u) << "another set";
  std::ofstream(set / "cases.cdf") << "edited in place";
  files.Refresh();
  EXPECT_EQ(ReadAll(*files.Open("cases.cdf"), 0, 20), "edited in place") << "the same folder stays";
  EXPECT_EQ(files.Generation(), 1u) << "a file changed in place leaves the set the same";

  // For a moment nothing stands at the path: what was read goes on.
  std::filesystem::rename(set, dir.path() / "aside");
  files.Refresh();
  ASSERT_NE(files.Open("cases.cdf"), nullptr);
  EXPECT_EQ(ReadAll(*files.Open("cases.cdf"), 0, 20), "edited in place");
  EXPECT_EQ(files.Generation(), 1u);
  // Put back: the same folder, the same set.
  std::filesystem::rename(dir.path() / "aside", set);
  files.Refresh();
  EXPECT_EQ(files.Generation(), 1u);
}

TEST(PinnedFiles, KeepToTheSetThatStoodThereWhenTheyWereMade) {
  testing::ScratchDir dir;
  const std::filesystem::path set = dir.path() / "set";
  std::filesystem::create_directory(set);
  std::ofstream(set / "sortref.cdf") << "first set";
  DirectoryFiles folder(set.string());
  const PinnedFiles pinned(folder);
  std::filesystem::rename(set, dir.path() / "old");
  std::filesystem::create_directory(set);
  std::ofstream(set / "sortref.cdf") << "second set";
  pinned.Refresh();
  EXPECT_EQ(ReadAll(*pinned.Open("sortref.cdf"), 0, 20), "first set") << "one document, one set";
  folder.Refresh();
  EXPECT_EQ(ReadAll(*folder.Open("sortref.cdf"), 0, 20), "second set") << "the folder itself follows";
  EXPECT_EQ(folder.counters().opens, 10u)
      << "opens through the pinned view count where the files are: the nine at its start, none later";
}

// Holding the bytes, each file is read whole once when pinned: readers
// then read from memory, and an edit in place afterwards is not seen.
TEST(PinnedFiles, HoldingTheBytesReadEachFileOnceWhenPinned) {
  testing::ScratchDir dir;
  for (std::string_view name : layout::kFileNames) std::ofstream(dir.path() / std::string(name)) << "pinned " << name;
  DirectoryFiles folder(dir.str());
  const PinnedFiles pinned(folder, kSetRounds, PinnedFiles::Holding::kBytes);
  const DataFiles::Counters atStart = folder.counters();
  EXPECT_EQ(atStart.opens, 9u);
  std::ofstream(dir.path() / "tox.cdf", std::ios::in | std::ios::out) << "EDITED";
  for (int i = 0; i < 3; ++i) {
    for (std::string_view name : layout::kFileNames) {
      auto f = pinned.Open(name);
      ASSERT_NE(f, nullptr) << name;
      EXPECT_EQ(ReadAll(*f, 0, 40), "pinned " + std::string(name));
      EXPECT_EQ(ReadAll(*f, 7, 40), name) << "read from any offset";
      EXPECT_EQ(f->Size(), 7 + name.size());
    }
  }
  EXPECT_EQ(folder.counters().opens, atStart.opens);
  EXPECT_EQ(folder.counters().reads, atStart.reads) << "no read reaches the folder after the pinning";
}

// A folder whose set is replaced by `swap` when `name` is about to be
// opened, once.
class SwapWhileOpening final : public DataFiles {
 public:
  SwapWhileOpening(const DataFiles& files, std::string_view name, std::function<void()> swap)
      : files_(files), name_(name), swap_(std::move(swap)) {}
  std::unique_ptr<DataFile> Open(std::string_view name) const override {
    if (name == name_ && swap_) std::exchange(swap_, nullptr)();
    return files_.Open(name);
  }
  void Refresh() const override { files_.Refresh(); }
  bool Moved() const override { return files_.Moved(); }

 private:
  const DataFiles& files_;
  std::string_view name_;
  mutable std::function<void()> swap_;
};

// The files of a set removed while a document is read stay readable; one
// that vanished while they were opened is opened from the set there now.
TEST(PinnedFiles, HoldTheirFilesOpenAndOpenThemAgainFromASetReplacedMeanwhile) {
  testing::ScratchDir dir;
  const std::filesystem::path set = dir.path() / "set";
  std::filesystem::create_directory(set);
  for (std::string_view name : layout::kFileNames) std::ofstream(set / std::string(name)) << "first " << name;
  DirectoryFiles folder(set.string());
  const PinnedFiles pinned(folder);
  std::filesystem::remove_all(set);
  std::filesystem::create_directory(set);
  EXPECT_EQ(ReadAll(*pinned.Open("manage.cdf"), 0, 40), "first manage.cdf") << "removed, and still read";
  EXPECT_EQ(pinned.Open("other.txt"), nullptr);

  // The set is replaced, and the old one's files removed, just as the
  // pinned view opens them: it opens them all again from the new set.
  for (std::string_view name : layout::kFileNames) std::ofstream(set / std::string(name)) << "second " << name;
  SwapWhileOpening swapping(folder, "therapy.cdx", [&] {
    std::filesystem::create_directory(dir.path() / "new");
    for (std::string_view name : layout::kFileNames)
      std::ofstream(dir.path() / "new" / std::string(name)) << "third " << name;
    std::filesystem::rename(set, dir.path() / "old");
    std::filesystem::rename(dir.path() / "new", set);
    std::filesystem::remove_all(dir.path() / "old");
  });
  const PinnedFiles again(swapping);
  for (std::string_view name : layout::kFileNames) {
    auto f = again.Open(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(ReadAll(*f, 0, 40), "third " + std::string(name)) << "all of one set";
  }
  EXPECT_FALSE(folder.Moved());

  // A file the set there now lacks is missing, after no more rounds than
  // the bound.
  std::filesystem::remove(set / "sortref.cdf");
  const PinnedFiles lacking(folder);
  EXPECT_EQ(lacking.Open("sortref.cdf"), nullptr);
  EXPECT_NE(lacking.Open("cases.cdf"), nullptr);
}

// A reading that lacked a file in a set replaced meanwhile reads the set
// there now; a bounded number of times, and not at all for a set that is
// still there.
TEST(ReadFromOneSet, ReadsAgainOnlyWhileTheSetWasReplaced) {
  testing::ScratchDir dir;
  const std::filesystem::path set = dir.path() / "set";
  std::filesystem::create_directory(set);
  DirectoryFiles folder(set.string());
  int rounds = 0;
  auto lacking = [&] {
    ++rounds;
    return folder.Open("cases.cdf") ? MissingFiles{} : MissingFiles{"cases.cdf"};
  };
  EXPECT_EQ(ReadFromOneSet(folder, lacking), MissingFiles{"cases.cdf"});
  EXPECT_EQ(rounds, 1) << "the set there lacks it";

  // Replaced by a whole one just after the folder was looked up.
  int reads = 0;
  auto counted = [&] {
    ++reads;
    if (reads == 1) {
      std::filesystem::rename(set, dir.path() / "gone");
      std::filesystem::create_directory(set);
      std::ofstream(set / "cases.cdf") << "new";
      return MissingFiles{"cases.cdf"};
    }
    return folder.Open("cases.cdf") ? MissingFiles{} : MissingFiles{"cases.cdf"};
  };
  EXPECT_EQ(ReadFromOneSet(folder, counted), MissingFiles{});
  EXPECT_EQ(reads, 2);

  // Taken away for good: read again, kSetRounds times in all.
  std::filesystem::rename(set, dir.path() / "away");
  reads = 0;
  auto never = [&] {
    ++reads;
    return std::optional<int>();
  };
  EXPECT_EQ(ReadFromOneSet(folder, never), std::nullopt);
  EXPECT_EQ(reads, kSetRounds);
}

TEST(DirectoryFiles, ARelativeFolderIsFollowedFromWhereItWasNamed) {
  testing::ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "data");
  std::ofstream(dir.path() / "data" / "tox.cdx") << "first";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  DirectoryFiles files("data");
  std::filesystem::current_path(before);
  std::filesystem::rename(dir.path() / "data", dir.path() / "gone");
  std::filesystem::create_directory(dir.path() / "data");
  std::ofstream(dir.path() / "data" / "tox.cdx") << "second";
  files.Refresh();
  ASSERT_NE(files.Open("tox.cdx"), nullptr);
  EXPECT_EQ(ReadAll(*files.Open("tox.cdx"), 0, 20), "second");
}

}  // namespace
}  // namespace misadose
