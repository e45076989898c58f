// Find over a topic at its deepest view: a match chosen there ends the
// topic at once, its windows gone as after ESC and no key waited for; ESC
// there gives the view back as it was, and the topic goes on.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/headless_platform.h"
#include "find/find_index.h"
#include "records/shelf.h"
#include "tests/support/files_in_memory.h"
#include "tests/support/find_over.h"
#include "topics/topics.h"

namespace misadose {
namespace {

using In = TopicPlace::In;

// The first line Find lists in `topic` at a place of kind `in`: a topic
// opened there shows its deepest view (a chart, a text, an abstract).
std::optional<FindEntry> FirstLine(const FindIndex& index, Topic topic, In in) {
  for (int i = 0; i < index.Size(); ++i) {
    const FindEntry& e = index.Entry(i);
    if (!e.IsName() && e.topic == topic && e.place.in == in) return e;
  }
  return std::nullopt;
}

TEST(FindOverATopic, AMatchEndsTheTopicAtOnceAndEscGivesTheViewBack) {
  const MemoryFiles files = testing::FilesInMemory(MISADOSE_SAMPLE_DATA);
  const FindIndex index(files);
  const struct {
    Topic topic;
    In in;
  } cases[] = {
      {Topic::kCases, In::kComments},     {Topic::kToxicities, In::kLines}, {Topic::kInterventions, In::kTherapy},
      {Topic::kManagement, In::kSection}, {Topic::kReferences, In::kLines}, {Topic::kNonEnglish, In::kAbstract},
  };
  for (const auto& c : cases) {
    const std::optional<FindEntry> e = FirstLine(index, c.topic, c.in);
    ASSERT_TRUE(e) << static_cast<int>(c.topic);
    const int incident = e->incident > 0 ? e->incident : 1;
    for (const Ended answer : {Ended::kLeft, Ended::kBack}) {
      const std::string what = std::to_string(static_cast<int>(c.topic) + 1) +
                               (answer == Ended::kLeft ? " (a match chosen)" : " (ESC in Find)");
      HeadlessPlatform p;
      Ui ui(p);
      BlockHeap heap;
      TopicShelf shelf;
      LineBlocks blocks(heap, shelf);
      ProgramTopics topics(ui, files, heap);
      testing::FakeFindOver find(ui, p, answer);
      ui.windows.OpenWindow(Rect{0, 0, kRows - 1, kCols - 1}, false);
      const ScreenCells before = p.Cells();
      std::string view, after;
      p.Then([&] { view = p.Rows(1, kRows - 1); });
      p.Key(keys::Char('/'));
      p.Then([&] { after = p.Rows(1, kRows - 1); });
      p.Key(keys::kEsc, 3);
      const Ended ended = topics.ShowAt(c.topic, incident, true, shelf, e->place, &find);
      EXPECT_EQ(find.opened, 1) << what;
      EXPECT_EQ(find.under, view) << what;
      EXPECT_EQ(ended, answer) << what;
      EXPECT_EQ(ui.windows.windowDepth(), 1) << what;
      EXPECT_TRUE(p.Cells() == before) << what << "\n" << p.Rows(0, kRows - 1);
      if (answer == Ended::kLeft) {
        EXPECT_TRUE(after.empty()) << what << ": no key is waited for after the match";
      } else {
        EXPECT_EQ(after, view) << what << ": the view as it was";
      }
    }
  }
}

// Without a Find to offer, '/' and F3 are keys the topic does not act on.
TEST(FindOverATopic, NoneOfferedSlashIsAKeyLikeAnyOther) {
  const MemoryFiles files = testing::FilesInMemory(MISADOSE_SAMPLE_DATA);
  HeadlessPlatform p;
  Ui ui(p);
  BlockHeap heap;
  TopicShelf shelf;
  LineBlocks blocks(heap, shelf);
  ProgramTopics topics(ui, files, heap);
  ui.windows.OpenWindow(Rect{0, 0, kRows - 1, kCols - 1}, false);
  std::string view, after;
  p.Then([&] { view = p.Rows(1, kRows - 1); });
  p.Keys({keys::Char('/'), keys::F(3)});
  p.Then([&] { after = p.Rows(1, kRows - 1); });
  p.Key(keys::kEsc);
  EXPECT_EQ(topics.Show(Topic::kReferences, 1, true, shelf), Ended::kBack);
  EXPECT_EQ(after, view);
  EXPECT_TRUE(p.ScriptEmpty());
}

}  // namespace
}  // namespace misadose
