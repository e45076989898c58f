/*
 * Puts bytes under a name, opens that name and reads them back, first on MemoryFiles alone and
 * then through HeadlessPlatform. The tests read through ReadAll, so each comparison covers both
 * the bytes and how many of them were delivered. A file once open is held to the contents its name
 * had at the time, and a platform built on a folder is held to the files on disk.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include "console/headless_platform.h"
#include "console/platform.h"
#include "tests/support/scratch_dir.h"

namespace misadose {
namespace {

// Cuts the string to the count ReadAt returns, so a short read gives a shorter string, not one
// padded with NULs.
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
  // In 32 bits this offset plus 512 would wrap round to 511; the answer must still be no bytes.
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

TEST(MemoryFiles, AnInMemoryPlatformOpensOnlyWhatWasPut) {
  HeadlessPlatform p{HeadlessPlatform::InMemory{}};
  EXPECT_EQ(p.OpenDataFile("sortref.cdf"), nullptr);
  // The length is given because a string made from the bare literal would end at the NUL.
  p.PutFile("sortref.cdf", std::string("a\0b", 3));
  auto f = p.OpenDataFile("sortref.cdf");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(*f, 0, 8), std::string("a\0b", 3)) << "every byte, NUL included";
  p.RemoveFile("sortref.cdf");
  EXPECT_EQ(p.OpenDataFile("sortref.cdf"), nullptr);

  testing::ScratchDir dir;
  dir.Write("cases.cdf", "on disk");
  HeadlessPlatform folder{dir.str()};
  folder.PutFile("sortref.cdf", "ignored");
  EXPECT_EQ(folder.OpenDataFile("sortref.cdf"), nullptr) << "a folder platform reads its folder only";
  ASSERT_NE(folder.OpenDataFile("cases.cdf"), nullptr);
  EXPECT_EQ(ReadAll(*folder.OpenDataFile("cases.cdf"), 0, 20), "on disk");
}

}  // namespace
}  // namespace misadose
