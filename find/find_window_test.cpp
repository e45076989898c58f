#include "find/find_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "frontmatter/status_line.h"
#include "tests/support/menu_screen.h"
#include "tests/support/scratch_dir.h"
#include "tools/data_set.h"
#include "tools/file_writer.h"
#include "tools/largest_data_set.h"

namespace misadose {
namespace {

// The window's rows: the query, the count, the matches two rows each from
// row 8 (what matched from column 2, where it leads from column 4), the
// marks on row 22.
constexpr int kQueryRow = 5, kCountRow = 6, kFirstRow = 8, kMarksRow = 22;

std::string Trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

class FindWindowTest : public ::testing::Test, protected testing::MenuScreen {
 protected:
  FindWindowTest() {
    // Twelve lines with "sample", in one management text.
    data::DataSet d;
    std::vector<std::string> text;
    for (int i = 1; i <= 12; ++i) text.push_back("Sample line " + std::to_string(i) + ", demonstration only.");
    d.incidents[0].measures = {{"Measure", "", text}};
    for (const data::FileImage& f : data::BuildFiles(d)) files.Put(f.name, f.bytes);
    before = p.Cells();
  }
  std::string Row(int row, int col = 2, int width = 76) const { return Trim(p.Text(row, col, width)); }
  // The match highlighted, by the first of its rows in the list (0 to 6).
  int Highlighted() const {
    for (int k = 0; k < FindWindow::kVisible; ++k) {
      if (p.Attrs(kFirstRow + 2 * k, 2, 10) == "RRRRRRRRRR") return k;
    }
    return -1;
  }
  void Type(std::string_view s) {
    for (char c : s) p.Key(keys::Char(c));
  }

  MemoryFiles files;
  ScreenCells before{};
  FindWindow find{ui, &files};
};

TEST_F(FindWindowTest, TypingShowsTheMatchesAndEnterReturnsTheOneHighlighted) {
  Type("demonstration line 3");
  std::string query, count, head, detail;
  int highlighted = -1;
  p.Then([&] {
    query = Row(kQueryRow);
    count = Row(kCountRow);
    head = Row(kFirstRow);
    detail = Row(kFirstRow + 1, 4, 74);
    highlighted = Highlighted();
  });
  p.Key(keys::kEnter);
  const std::optional<FindEntry> hit = find.Run();
  EXPECT_EQ(query, "Find: demonstration line 3_");
  EXPECT_EQ(count, "1 match");
  EXPECT_EQ(head, "methotrexate intrathecal overdose ─ Suggested management");
  EXPECT_EQ(detail, "Sample line 3, demonstration only.");
  EXPECT_EQ(highlighted, 0);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->incident, 1);
  EXPECT_EQ(hit->topic, Topic::kManagement);
  EXPECT_EQ(hit->place, (TopicPlace{TopicPlace::In::kSection, 1, 2}));
  EXPECT_TRUE(testing::SameBelowStatusLine(p.Cells(), before)) << "the window is gone";
}

TEST_F(FindWindowTest, NoMatchThenBackspaceAndEscReturnsNothing) {
  std::string count, afterBackspace;
  Type("samplexqz");
  p.Then([&] { count = Row(kCountRow); });
  p.Key(keys::kBackspace, 3);
  p.Then([&] { afterBackspace = Row(kCountRow); });
  p.Key(keys::kEsc);
  EXPECT_FALSE(find.Run());
  EXPECT_EQ(count, "No match");
  EXPECT_EQ(afterBackspace, "12 matches");
  EXPECT_TRUE(testing::SameBelowStatusLine(p.Cells(), before));
  EXPECT_EQ(find.QueryText(), "sample") << "kept for the next run";
}

// A query that nothing matches but near words do says so above their
// matches, which Enter opens; a query that matches shows its own.
TEST_F(FindWindowTest, NearWordsAreShownUnderALineThatSaysSo) {
  std::string count, head, typed;
  Type("sampel lnie");
  p.Then([&] {
    count = Row(kCountRow);
    head = Row(kFirstRow + 1, 4, 74);
  });
  p.Key(keys::kBackspace, 5);
  p.Then([&] { typed = Row(kCountRow); });
  p.Key(keys::kEsc);
  EXPECT_FALSE(find.Run());
  EXPECT_EQ(count, "No match for \"sampel lnie\"; showing \"sample line\"");
  EXPECT_EQ(head, "Sample line 1, demonstration only.");
  EXPECT_EQ(typed, "No match for \"sampel\"; showing \"sample\"");
}

// Seven matches show at once; the highlight moves as in the other lists,
// the list follows it, and the marks say what lies beyond.
TEST_F(FindWindowTest, TheKeysMoveTheHighlightAndTheListFollows) {
  struct Step {
    KeyStroke key;
    int first;        // the number of the line of the first match in view
    int highlighted;  // its place in view
    std::string marks;
  };
  const Step steps[] = {
      {keys::kDown, 1, 1, "    ▼"},  {keys::kPgDn, 6, 3, "▲"},      {keys::kPgDn, 6, 6, "▲"},
      {keys::kDown, 6, 6, "▲"},      {keys::kUp, 6, 5, "▲"},        {keys::kHome, 1, 0, "    ▼"},
      {keys::kUp, 1, 0, "    ▼"},    {keys::kEnd, 6, 6, "▲"},       {keys::kPgUp, 1, 4, "    ▼"},
  };
  Type("sample");
  std::vector<std::string> seen;
  for (const Step& s : steps) {
    p.Key(s.key);
    p.Then([&, s] {
      EXPECT_EQ(Row(kFirstRow + 1, 4, 74), "Sample line " + std::to_string(s.first) + ", demonstration only.")
          << int{s.key.scan};
      EXPECT_EQ(Highlighted(), s.highlighted) << int{s.key.scan};
      EXPECT_EQ(Trim(p.Text(kMarksRow, 37, 10)), s.marks) << int{s.key.scan};
    });
  }
  p.Key(keys::kEnter);
  const std::optional<FindEntry> hit = find.Run();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->place.line, 4) << "the fifth match, line 5";
}

// The window opens again as it was left: query, matches, highlight.
TEST_F(FindWindowTest, ItOpensAgainAsItWasLeftAndClearStartsAfresh) {
  Type("sample");
  p.Keys({keys::kDown, keys::kDown, keys::kEsc});
  EXPECT_FALSE(find.Run());
  std::string query;
  int highlighted = -1;
  p.Then([&] {
    query = Row(kQueryRow);
    highlighted = Highlighted();
  });
  p.Key(keys::kEnter);
  const std::optional<FindEntry> hit = find.Run();
  EXPECT_EQ(query, "Find: sample_");
  EXPECT_EQ(highlighted, 2);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->place.line, 2);
  find.Clear();
  std::string cleared;
  p.Then([&] { cleared = Row(kQueryRow) + "|" + Row(kCountRow); });
  p.Key(keys::kEsc);
  find.Run();
  EXPECT_EQ(cleared, "Find: _|Type a drug, a class, a kind of incident, or words of the texts.");
}

TEST_F(FindWindowTest, AClickOpensAMatchAndTheWheelMovesTheHighlight) {
  Type("sample");
  p.Wheel(12, 40, false);
  p.Wheel(12, 40, false);
  p.Wheel(3, 40, true);  // above the list: nothing
  int highlighted = -1;
  p.Then([&] { highlighted = Highlighted(); });
  p.Click(kFirstRow + 2 * 4 + 1, 60);  // the second row of the fifth match
  const std::optional<FindEntry> hit = find.Run();
  EXPECT_EQ(highlighted, 2);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->place.line, 4);
  // A click below the matches there are chooses nothing.
  Type(" 12");
  p.Click(kFirstRow + 2 * 3, 10);
  p.Key(keys::kEsc);
  EXPECT_FALSE(find.Run());
}

TEST_F(FindWindowTest, TheQueryHoldsSixtyCharactersAndNoControlCharacters) {
  Type(std::string(70, 'a'));
  p.Keys({keys::Char('\t'), keys::kCtrl2, keys::F(3), keys::kBackspace, keys::kEsc});
  find.Run();
  EXPECT_EQ(find.QueryText(), std::string(FindWindow::kMaxQuery - 1, 'a')) << "Backspace takes one back";
}

}  // namespace
}  // namespace misadose

namespace misadose {
namespace {

// Over a folder, a set too large to index within the first key's time is
// indexed on a thread of its own from the window's making on, and a small
// one (the sample set) at the first use; either way the index is the one
// a build at the first use makes.
TEST(FindWindowIndex, ALargeSetIsIndexedAheadAndASmallOneAtFirstUse) {
  testing::ScratchDir largest;
  for (const data::FileImage& f : data::BuildFiles(data::LargestDataSet())) largest.Write(f.name, f.bytes);
  const struct {
    std::string folder;
    bool ahead;
  } cases[] = {{MISADOSE_SAMPLE_DATA, false}, {largest.str(), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    HeadlessPlatform p;
    Ui ui(p);
    const DirectoryFiles folder(c.folder);
    ASSERT_NE(folder.Another(), nullptr);
    FindWindow window(ui, &folder);
    EXPECT_EQ(window.BuildingAhead(), c.ahead);
    const FindIndex& ahead = window.Index();
    EXPECT_FALSE(window.BuildingAhead());
    const FindIndex now(folder);
    ASSERT_GT(now.Size(), 1000) << "the set read";
    ASSERT_EQ(ahead.Size(), now.Size());
    for (int i = 0; i < now.Size(); ++i) {
      ASSERT_EQ(ahead.Text(i), now.Text(i)) << i;
      ASSERT_EQ(ahead.Entry(i).incident, now.Entry(i).incident) << i;
    }
  }
  EXPECT_EQ(MemoryFiles().Another(), nullptr) << "files in memory are read at the first use";
}

}  // namespace
}  // namespace misadose
