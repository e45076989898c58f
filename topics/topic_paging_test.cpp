// The paging keys in every list of the topics: PgDn and PgUp move as far
// as that many Down or Up presses would (a window's height; ten items in
// the selectors that show one at a time), End and Home as far as any
// number would, with the same marks and the same limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "frontmatter/status_line.h"
#include "records/layout.h"
#include "records/shelf.h"
#include "tests/support/files_in_memory.h"
#include "topics/topics.h"

namespace misadose {
namespace {

MemoryFiles SampleFiles() { return testing::FilesInMemory(MISADOSE_SAMPLE_DATA); }

struct Screen {
  std::string name;
  Topic topic;
  int incident;
  std::vector<KeyStroke> into;  // from the topic's first wait to the list
  int page;                     // the Down presses a PgDn stands for
};

// The picture below the status line after `into`, then `keys`: each row's
// text and attributes.
std::string PictureAfter(const MemoryFiles& files, const Screen& s, const std::vector<KeyStroke>& keys) {
  HeadlessPlatform p;
  Ui ui(p);
  StatusLine status(ui);
  BlockHeap heap;
  TopicShelf shelf;
  LineBlocks blocks(heap, shelf);
  ProgramTopics topics(ui, files, heap);
  ui.windows.OpenWindow(Rect{0, 0, kRows - 1, kCols - 1}, false);
  for (KeyStroke k : s.into) p.Key(k);
  for (KeyStroke k : keys) p.Key(k);
  std::string picture;
  p.Then([&] {
    for (int r = 1; r < kRows; ++r) picture += p.Text(r) + "|" + p.Attrs(r) + "\n";
  });
  p.Key(keys::kEsc, 3);
  topics.Show(s.topic, s.incident, true, shelf);
  return picture;
}

std::vector<KeyStroke> Times(KeyStroke k, int n) { return std::vector<KeyStroke>(static_cast<std::size_t>(n), k); }
std::vector<KeyStroke> Then(std::vector<KeyStroke> a, const std::vector<KeyStroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TopicPaging, PagingKeysMoveAsFarAsTheCursorKeysWould) {
  const MemoryFiles files = SampleFiles();
  const Screen screens[] = {
      {"case window", Topic::kCases, 1, {}, 10},
      {"toxicities", Topic::kToxicities, 6, {}, 14},
      {"indications", Topic::kInterventions, 6, {}, 10},
      {"therapy chart", Topic::kInterventions, 6, {keys::kEnter}, 12},
      {"measures", Topic::kManagement, 1, {}, 9},
      {"a measure's text", Topic::kManagement, 1, {keys::kDown, keys::kEnter}, 12},
      {"references", Topic::kReferences, 1, {}, 15},
      {"non-English references", Topic::kNonEnglish, 1, {keys::Char(' ')}, 10},
      {"an abstract", Topic::kNonEnglish, 1, {keys::Char(' '), keys::kEnter}, 7},
  };
  constexpr int kAll = 300;  // more than any list holds
  for (const Screen& s : screens) {
    const std::string start = PictureAfter(files, s, {});
    const std::string end = PictureAfter(files, s, {keys::kEnd});
    EXPECT_EQ(end, PictureAfter(files, s, Times(keys::kDown, kAll))) << s.name << ": End";
    EXPECT_NE(end, start) << s.name << ": the sample's list is longer than its window";
    EXPECT_EQ(PictureAfter(files, s, {keys::kPgDn}), PictureAfter(files, s, Times(keys::kDown, s.page)))
        << s.name << ": PgDn";
    EXPECT_EQ(PictureAfter(files, s, {keys::kPgDn, keys::kPgDn}), PictureAfter(files, s, Times(keys::kDown, 2 * s.page)))
        << s.name << ": PgDn twice";
    EXPECT_EQ(PictureAfter(files, s, {keys::kEnd, keys::kPgDn}), end) << s.name << ": PgDn at the end";
    EXPECT_EQ(PictureAfter(files, s, {keys::kEnd, keys::kPgUp}),
              PictureAfter(files, s, Then(Times(keys::kDown, kAll), Times(keys::kUp, s.page))))
        << s.name << ": PgUp";
    EXPECT_EQ(PictureAfter(files, s, {keys::kEnd, keys::kHome}), start) << s.name << ": Home";
    EXPECT_EQ(PictureAfter(files, s, {keys::kPgUp}), start) << s.name << ": PgUp at the start";
  }
}

}  // namespace
}  // namespace misadose
