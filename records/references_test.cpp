/*
 * Checks the reference reader against a generated file in memory: the order of the lines, the
 * unused end of the list, and the report of a missing file.
 */
#include "records/references.h"

#include <gtest/gtest.h>

#include <string>

#include "records/data_files.h"
#include "records/layout.h"
#include "records/test_reference_file.h"

namespace misadose {
namespace {

using testing::RefLine;
using testing::ReferenceFile;
namespace lay = layout::sortref;

TEST(ReadReferencesTest, ReadsEveryLineOfTheFileAndLeavesTheRestOfTheListEmpty) {
  MemoryFiles files;
  files.Put(lay::kFile, ReferenceFile());
  ReferenceList list;
  EXPECT_TRUE(ReadReferences(files, list).empty());
  for (int i = 0; i < static_cast<int>(lay::kLines); ++i) {
    EXPECT_EQ(Text(list.lines[i]), RefLine(static_cast<std::uint32_t>(i) + 1)) << "line " << i;
  }
  for (int i = static_cast<int>(lay::kLines); i < list.lines.size(); ++i) EXPECT_EQ(Length(list.lines[i]), 0u) << i;
  // One open serves all the lines.
  EXPECT_EQ(files.Opens(lay::kFile), 1);
}

TEST(ReadReferencesTest, AMissingFileIsNamedAndLeavesTheListAsItWas) {
  MemoryFiles files;
  ReferenceList list;
  EXPECT_EQ(ReadReferences(files, list), MissingFiles{lay::kFile});
  for (int i = 0; i < list.lines.size(); ++i) EXPECT_EQ(Length(list.lines[i]), 0u) << i;

  files.Put(lay::kFile, ReferenceFile());
  ASSERT_TRUE(ReadReferences(files, list).empty());
  // A copy to compare with after the file is gone. The loop above started from an empty list, so
  // it could not tell a list left alone from one that was cleared.
  const ReferenceList read = list;
  files.Remove(lay::kFile);
  EXPECT_EQ(ReadReferences(files, list), MissingFiles{lay::kFile});
  for (int i = 0; i < list.lines.size(); ++i) EXPECT_EQ(Text(list.lines[i]), Text(read.lines[i])) << i;
}

}  // namespace
}  // namespace misadose
