// The largest data set: it builds, its files are as large as data files can
// be, it checks clean, and its source keeps within the limits the source
// reader sets, which are derived from it.
#include "tools/largest_data_set.h"

#include <gtest/gtest.h>

#include "records/data_files.h"
#include "tools/file_writer.h"
#include "tools/folder_reader.h"
#include "tools/source_reader.h"
#include "tools/source_scan.h"
#include "tools/source_writer.h"

namespace misadose::data {
namespace {

// How far below its largest size each file may end: the part of a record
// or entry that no longer fits the index's reach.
std::uint64_t Slack(std::string_view name) {
  if (name == layout::tox::kIndex.dataName) return layout::tox::kEntryLength;
  if (name == layout::therapy::kIndex.dataName) return layout::therapy::kRecordLength;
  if (name == layout::manage::kIndex.dataName) return layout::manage::kLineStride;
  return 0;
}

TEST(LargestDataSet, ReachesTheLargestFilesAndChecksClean) {
  const std::vector<FileImage> files = BuildFiles(LargestDataSet());
  MemoryFiles p;
  std::uint64_t total = 0;
  for (const FileImage& f : files) {
    const std::uint64_t largest = limits::LargestFileSize(f.name);
    EXPECT_LE(f.bytes.size(), largest) << f.name;
    EXPECT_GE(f.bytes.size() + Slack(f.name), largest) << f.name;
    total += f.bytes.size();
    p.Put(f.name, f.bytes);
  }
  EXPECT_GE(total + 1000, limits::LargestDataSetSize());
  const FolderContents contents = ReadFolder(p);
  EXPECT_TRUE(contents.problems.empty()) << Describe(contents.problems.front());
}

TEST(LargestDataSet, ItsSourceKeepsWithinTheSourceLimits) {
  const DataSet d = LargestDataSet();
  const std::string source = WriteSource(d);
  EXPECT_LT(source.size(), limits::kSourceBytes);
  // The source needs no more keys and items than the bound says a data
  // set needs, and no deeper nesting.
  EXPECT_FALSE(ScanSource(source, {limits::kDataSetNesting, limits::LargestSourceValues(), 0, 0}).has_value());
  SourceResult again = ReadSource(source, "largest.toml");
  ASSERT_TRUE(again.dataSet.has_value()) << again.errors.front();
  const std::vector<FileImage> first = BuildFiles(d), second = BuildFiles(*again.dataSet);
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i].bytes == second[i].bytes) << first[i].name;
}

}  // namespace
}  // namespace misadose::data
