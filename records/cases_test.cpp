#include "records/cases.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "records/data_files.h"
#include "records/layout.h"
#include "records/test_case_file.h"
#include "tests/support/scratch_dir.h"

namespace misadose {
namespace {

namespace cases = layout::cases;
using testing::Bytes;
using testing::PutCase;
using testing::SampleCase;
using testing::StoredCase;

TEST(CaseReaderTest, CommentLinesAfterAnEmptyOneAreNeverRead) {
  // Incident 1's record starts at byte 2, and the block read from there
  // ends inside comment line 3: reading line 3 or beyond takes a second
  // block.
  static_assert(cases::kFirstRecord + cases::kCommentsAt + 2 * cases::kCommentWidth < 2 + 512);
  static_assert(cases::kFirstRecord + cases::kCommentsAt + 3 * cases::kCommentWidth > 2 + 512);
  for (const auto& [second, reads] : {std::pair{"", 1u}, std::pair{"Second", 2u}}) {
    StoredCase r = SampleCase(1);
    r.comments = {"First", second, "", "Fourth", "Fifth", "Sixth"};
    Bytes file;
    PutCase(file, 1, r);
    MemoryFiles files;
    files.Put(cases::kFile, file.str());
    const std::optional<CaseRecord> record = ReadCases(files, 1);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(files.counters().reads, reads) << "second comment '" << second << "'";
  }
}

}  // namespace
}  // namespace misadose
