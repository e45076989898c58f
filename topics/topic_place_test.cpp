// Every line Find lists opens its topic with that line in view and
// highlighted (or, for an indication, chosen in the selector), and the
// topic leaves as it does from any visit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "find/find_index.h"
#include "frontmatter/status_line.h"
#include "records/layout.h"
#include "records/shelf.h"
#include "tests/support/files_in_memory.h"
#include "text/codepage437.h"
#include "topics/topics.h"

namespace misadose {
namespace {

MemoryFiles SampleFiles() { return testing::FilesInMemory(MISADOSE_SAMPLE_DATA); }

std::string Utf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) out += cp437::ToUtf8(static_cast<std::uint8_t>(c));
  return out;
}

// The rows of the screen whose cells from column 1 to 78 are, where they
// are not blank, all highlighted: the highlight bars.
std::vector<int> HighlightedRows(const HeadlessPlatform& p) {
  std::vector<int> rows;
  for (int r = 1; r < kRows; ++r) {
    int reversed = 0;
    for (int c = 1; c < kCols - 1; ++c) reversed += p.At(r, c).attr == kAttrSelected ? 1 : 0;
    if (reversed >= 10) rows.push_back(r);
  }
  return rows;
}

TEST(TopicAtALine, EveryLineFindListsOpensHighlightedInView) {
  const MemoryFiles files = SampleFiles();
  const FindIndex index(files);
  int checked = 0;
  for (int i = 0; i < index.Size(); ++i) {
    const FindEntry& e = index.Entry(i);
    if (!e.IsLine()) continue;
    HeadlessPlatform p;
    Ui ui(p);
    StatusLine status(ui);
    BlockHeap heap;
    TopicShelf shelf;
    LineBlocks blocks(heap, shelf);
    ProgramTopics topics(ui, files, heap);
    ui.windows.OpenWindow(Rect{0, 0, kRows - 1, kCols - 1}, false);
    const ScreenCells before = p.Cells();
    const std::string line = Utf8(index.Text(i));
    const std::string where = std::to_string(e.incident) + "/" + std::to_string(static_cast<int>(e.topic)) + " " +
                              std::to_string(static_cast<int>(e.place.in)) + ":" + std::to_string(e.place.part) + ":" +
                              std::to_string(e.place.line) + " \"" + line + "\"";
    p.Then([&] {
      if (e.place.in == TopicPlace::In::kIndication) {
        // The selector shows the one indication, on screen row 11, as far
        // as its window holds it.
        EXPECT_NE(p.Text(11).find(line.substr(0, 30)), std::string::npos) << where << "\n" << p.Rows(0, kRows - 1);
        EXPECT_TRUE(HighlightedRows(p).empty()) << where;
        return;
      }
      const std::vector<int> rows = HighlightedRows(p);
      ASSERT_EQ(rows.size(), 1u) << where << "\n" << p.Rows(0, kRows - 1);
      EXPECT_NE(p.Text(rows[0]).find(line), std::string::npos) << where << "\n" << p.Rows(0, kRows - 1);
    });
    p.Key(keys::kEsc, 3);
    topics.ShowAt(e.topic, e.incident > 0 ? e.incident : 1, true, shelf, e.place);
    EXPECT_EQ(ui.windows.windowDepth(), 1) << where;
    EXPECT_TRUE(p.Cells() == before || std::equal(p.Cells().begin() + kCols, p.Cells().end(), before.begin() + kCols))
        << where;
    ++checked;
  }
  EXPECT_GT(checked, 1000) << "the sample's lines";
}

// A place beyond what the topic holds (the files changed since Find read
// them) opens the topic as usual, with nothing highlighted.
TEST(TopicAtALine, APlaceTheTopicDoesNotHoldIsPassedOver) {
  const MemoryFiles files = SampleFiles();
  using In = TopicPlace::In;
  const struct {
    Topic topic;
    TopicPlace place;
    std::size_t highlighted;  // rows: the management menu's own highlight, where it shows
  } cases[] = {
      {Topic::kCases, {In::kLines, 0, 99}, 0},          {Topic::kCases, {In::kComments, 0, 9}, 0},
      {Topic::kToxicities, {In::kLines, 0, 5000}, 0},   {Topic::kInterventions, {In::kIndication, 49, 0}, 0},
      {Topic::kInterventions, {In::kTherapy, 0, 499}, 0}, {Topic::kInterventions, {In::kTherapy, -1, 0}, 0},
      {Topic::kManagement, {In::kMenu, 0, 40}, 1},      {Topic::kManagement, {In::kSection, 9, 3}, 1},
      {Topic::kManagement, {In::kSection, 1, 900}, 0},  {Topic::kReferences, {In::kLines, 0, -4}, 0},
      {Topic::kNonEnglish, {In::kCitation, 38, 0}, 0},  {Topic::kNonEnglish, {In::kAbstract, 0, 77}, 0},
  };
  for (const auto& c : cases) {
    HeadlessPlatform p;
    Ui ui(p);
    BlockHeap heap;
    TopicShelf shelf;
    LineBlocks blocks(heap, shelf);
    ProgramTopics topics(ui, files, heap);
    ui.windows.OpenWindow(Rect{0, 0, kRows - 1, kCols - 1}, false);
    const std::string what = std::to_string(static_cast<int>(c.topic)) + " " +
                             std::to_string(static_cast<int>(c.place.in)) + ":" + std::to_string(c.place.part) + ":" +
                             std::to_string(c.place.line);
    p.Then([&] { EXPECT_EQ(HighlightedRows(p).size(), c.highlighted) << what << "\n" << p.Rows(0, kRows - 1); });
    p.Key(keys::kEsc, 3);
    topics.ShowAt(c.topic, 6, true, shelf, c.place);
    EXPECT_EQ(ui.windows.windowDepth(), 1) << what;
  }
}

}  // namespace
}  // namespace misadose
