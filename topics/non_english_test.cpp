/*
 * Runs the topic of the non-English references over an in-memory file and a headless screen, and
 * checks the introduction, the citation list and the abstract window below it. Keys and checks are
 * queued first and played in that order by Visit, so a test's expectations stand above the call
 * that produces them. A visit starts on the introduction, which takes one key before the list
 * opens. The fixture keeps one list across visits; a loading visit fills it and TearDown frees its
 * abstract lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "console/ui.h"
#include "frontmatter/status_line.h"
#include "records/block_heap.h"
#include "records/data_files.h"
#include "records/layout.h"
#include "records/non_english.h"
#include "records/test_non_english_file.h"
#include "tests/support/notice_watch.h"
#include "tests/support/text.h"
#include "topics/not_found.h"
#include "topics/topics.h"

namespace misadose {
namespace {

using testing::AbstractLine;
using testing::Citation;
using testing::Fit;
using testing::kNonEnglishIntro;
using testing::NonEnglishFile;
using testing::NoticeWatch;
using testing::Repeat;
using testing::SomeAbstracts;
namespace lay = layout::nonrefs;

class NonEnglishTest : public ::testing::Test {
 protected:
  NonEnglishTest() {
    // Dots mark cells that no window has touched. Tests look for them again where the introduction
    // or an abstract window has been removed.
    for (Cell& c : p.Cells()) c = Cell{'.', kAttrNormal};
  }
  // Frees the abstract lines as the program does at the end of a run, and
  // checks that this accounts for every block the topic allocated.
  void TearDown() override {
    FreeAbstracts(heap, list);
    // This runs after each test, so the count must also come to zero when the file was missing or
    // abstracts were cut.
    EXPECT_EQ(heap.live(), 0u);
  }

  // Abstract counts by default: 9 lines for reference 1, none for 2, 7 for
  // 3, then a few of other lengths.
  void WriteFile(const std::vector<std::uint16_t>& written = SomeAbstracts()) {
    files.Put(lay::kFile, NonEnglishFile(written));
  }

  void Visit(bool load) {
    // Reading takes blocks from heap for the list. With load false the list is shown as an earlier
    // visit left it.
    if (load) ShowMissingFiles(ui, ReadNonEnglish(files, heap, list));
    NonEnglishTopic(ui, ShownLinesOf(list));
  }
  // Queued steps run inside a later Visit. They capture locals by reference, so those must still
  // be in scope when it is called.
  void Then(std::function<void()> step) { p.Then(std::move(step)); }
  void Keys(std::initializer_list<KeyStroke> k) { p.Keys(k); }
  void Key(KeyStroke k, int times) { p.Key(k, times); }

  // List window: citations on screen rows 6 to 9 from column 2; the footer
  // on row 11. Abstract window: lines on rows 15 to 21, its footer on row 23.
  void ExpectCitation(std::uint32_t ref) {
    for (std::uint32_t k = 1; k <= 4; ++k) {
      EXPECT_EQ(p.Text(5 + static_cast<int>(k), 2, 76), Citation(ref, k)) << "reference " << ref << " line " << k;
    }
  }
  // The down mark is at column 3, left of the up mark at column 4, so both together read ▼▲. After
  // the bar come their attributes, # for a mark and a dot for normal.
  std::string ReferenceMarks() { return p.Text(11, 3, 2) + "|" + p.Attrs(11, 3, 2); }
  std::string Prompt() { return p.Text(11, 31, 40); }
  void ExpectAbstractFrom(std::uint32_t ref, std::uint32_t first, std::uint32_t shown) {
    for (std::uint32_t k = 0; k < 7; ++k) {
      // Rows beyond the lines shown must be blank: for reference 5 with two lines, rows 15 and 16
      // hold text and the five below are empty.
      EXPECT_EQ(p.Text(15 + static_cast<int>(k), 2, 76), k < shown ? AbstractLine(ref, first + k) : std::string(76, ' '))
          << "abstract row " << k;
    }
  }
  // Takes the whole inner row, so that a scroll hint is caught as well, then the attributes at
  // column 28 for the down mark and column 52 for the up mark.
  std::string AbstractFooter() { return p.Text(23, 1, 78) + "|" + p.Attrs(23, 28, 1) + p.Attrs(23, 52, 1); }

  static inline const std::string kPrompt = "Press [Enter] for abstract of reference.";

  MemoryFiles files;
  HeadlessPlatform p;
  NoticeWatch watch{p};
  Ui ui{p};
  StatusLine status{ui};  // row 0
  BlockHeap heap;
  NonEnglishList list;
};

TEST_F(NonEnglishTest, EveryVisitOpensOnTheIntroductionAndAnyKeyLeadsToReferenceOne) {
  WriteFile();
  const auto introPage = [&] {
    EXPECT_EQ(p.Text(5, 7, 66), "╔" + Repeat("═", 64) + "╗");
    for (int i = 0; i <= 10; ++i) {
      EXPECT_EQ(p.Text(6 + i, 7, 66), "║  " + Fit(kNonEnglishIntro[static_cast<std::size_t>(i)], 62) + "║")
          << "line " << i;
    }
    EXPECT_EQ(p.Text(17, 7, 66), "╚" + Repeat("═", 64) + "╝");
  };
  Then(introPage);
  Keys({keys::kCtrl2});
  Then(introPage);  // the NUL key is no key to proceed with
  // The introduction uses up this Down: the list opens on reference 1, not 2.
  Keys({keys::kDown});
  Then([&] {
    EXPECT_EQ(p.Text(5), "╔" + Repeat("═", 5) + "Nonenglish references" + Repeat("═", 35) + "ESC returns" + Repeat("═", 6) + "╗");
    ExpectCitation(1);
    EXPECT_EQ(p.Text(10), "║" + std::string(78, ' ') + "║");
    EXPECT_EQ(p.Text(11, 6, 19), "Cursor keys scroll.");
    EXPECT_EQ(Prompt(), kPrompt);
    EXPECT_EQ(p.Text(12), "╚" + Repeat("═", 78) + "╝");
    EXPECT_EQ(p.Text(13, 7, 66), std::string(66, '.')) << "the introduction is gone";
  });
  Keys({keys::kEsc});
  Visit(true);

  // A later visit: the introduction again, and no file read.
  files.Remove(lay::kFile);
  const std::size_t allocated = heap.allocated();
  Then(introPage);
  Keys({keys::kEnter});
  Then([&] { ExpectCitation(1); });
  Keys({keys::kEsc});
  Visit(false);
  EXPECT_EQ(files.counters().opens, 1u);
  EXPECT_EQ(heap.allocated(), allocated);
  EXPECT_EQ(ui.windows.windowDepth(), 0);
}

TEST_F(NonEnglishTest, TheMarksShowWhichWaysTheListGoesOn) {
  WriteFile();
  struct Case {
    int ref;
    std::string marks;
  };
  for (const Case& c : {Case{1, "▼ |#."}, Case{2, "▼▲|##"}, Case{37, "▼▲|##"}, Case{38, " ▲|.#"}}) {
    SCOPED_TRACE(c.ref);
    Keys({keys::kEnter});  // the introduction
    // The list opens on reference 1, so ref - 1 steps lead to the wanted one; 37 steps reach
    // reference 38, the last.
    Key(keys::kDown, c.ref - 1);
    Then([&] {
      ExpectCitation(static_cast<std::uint32_t>(c.ref));
      EXPECT_EQ(ReferenceMarks(), c.marks);
    });
    // At either end the key pushes against the stop and the reference must stay. From 2 and 37 the
    // Down does move on, and the result is not checked.
    Keys({c.ref == 1 ? keys::kUp : keys::kDown});
    Then([&] {
      if (c.ref == 1 || c.ref == 38) ExpectCitation(static_cast<std::uint32_t>(c.ref));
    });
    Keys({keys::kEsc});
    // The first case loads the list and the others reuse it.
    Visit(c.ref == 1);
  }
}

TEST_F(NonEnglishTest, AReferenceWithoutAbstractHasNoPromptAndEnterDoesNothing) {
  WriteFile();
  // Reference 2 has no abstract lines, so the prompt drawn for reference 1 must be overwritten by
  // 40 blanks.
  Keys({keys::kEnter, keys::kDown});
  Then([&] {
    ExpectCitation(2);
    EXPECT_EQ(Prompt(), std::string(40, ' '));
    EXPECT_EQ(p.Attrs(11, 31, 40), std::string(40, '.'));
  });
  Keys({keys::kEnter});
  Then([&] {
    EXPECT_EQ(p.Text(13, 0, 80), std::string(80, '.')) << "no abstract window";
    ExpectCitation(2);
  });
  Keys({keys::kDown});
  Then([&] { EXPECT_EQ(Prompt(), kPrompt); });
  Keys({keys::kEsc});
  Visit(true);
}

TEST_F(NonEnglishTest, AnAbstractOfSevenLinesShowsWholeWithoutMarks) {
  WriteFile();
  // Reference 3 has seven lines, exactly the height of the view, so no hint or marks appear and
  // neither Down nor Up changes the window.
  Keys({keys::kEnter, keys::kDown, keys::kDown, keys::kEnter});
  const auto whole = [&] {
    EXPECT_EQ(p.Text(13), "╔" + Repeat("═", 78) + "╗");
    EXPECT_EQ(p.Text(14), "║" + std::string(78, ' ') + "║");
    ExpectAbstractFrom(3, 1, 7);
    EXPECT_EQ(p.Text(22), "║" + std::string(78, ' ') + "║");
    EXPECT_EQ(AbstractFooter(), std::string(78, ' ') + "|..");
    EXPECT_EQ(p.Text(24), "╚" + Repeat("═", 78) + "╝");
  };
  Then(whole);
  Keys({keys::kDown, keys::kUp});
  Then(whole);
  Keys({keys::kEsc, keys::kEsc});
  Visit(true);
}

TEST_F(NonEnglishTest, AnAbstractOfNineLinesScrollsToItsEnd) {
  WriteFile();
  Keys({keys::kEnter, keys::kEnter});
  Then([&] {
    ExpectAbstractFrom(1, 1, 7);
    EXPECT_EQ(p.Text(23, 28, 1) + p.Text(23, 52, 1) + "|" + p.Attrs(23, 28, 1) + p.Attrs(23, 52, 1), "▼ |#.");
    EXPECT_EQ(p.Text(23, 31, 19), "Cursor keys scroll.");
  });
  Keys({keys::kDown, keys::kDown});
  const auto atEnd = [&] {
    ExpectAbstractFrom(1, 3, 7);
    EXPECT_EQ(p.Text(23, 28, 1) + p.Text(23, 52, 1) + "|" + p.Attrs(23, 28, 1) + p.Attrs(23, 52, 1), " ▲|.#");
  };
  Then(atEnd);
  Keys({keys::kDown});
  Then(atEnd);
  Keys({keys::kUp});
  Then([&] {
    ExpectAbstractFrom(1, 2, 7);
    EXPECT_EQ(p.Text(23, 28, 1) + p.Text(23, 52, 1), "▼▲");
  });
  Keys({keys::kEsc, keys::kEsc});
  Visit(true);
}

TEST_F(NonEnglishTest, EscFromAnAbstractReturnsToTheSameReference) {
  WriteFile();
  const ScreenCells before = p.Cells();
  Keys({keys::kEnter});
  Key(keys::kDown, 4);
  Keys({keys::kEnter});
  Then([&] { ExpectAbstractFrom(5, 1, 2); });
  Keys({keys::kEsc});
  Then([&] {
    ExpectCitation(5);
    EXPECT_EQ(ReferenceMarks(), "▼▲|##");
    EXPECT_EQ(Prompt(), kPrompt);
    // The list window ends on row 12 and is not covered by the abstract window, so closing the
    // latter must bring back the dots and leave the citation as it was.
    for (int row = 13; row <= 24; ++row) EXPECT_EQ(p.Text(row), std::string(80, '.')) << row;
  });
  Keys({keys::kDown});
  Then([&] { ExpectCitation(6); });
  Keys({keys::kUp, keys::kEnter});
  Then([&] { ExpectAbstractFrom(5, 1, 2); });
  Keys({keys::kEsc, keys::kEsc});
  Visit(true);
  EXPECT_TRUE(std::equal(before.begin() + kCols, before.end(), p.Cells().begin() + kCols)) << "every window removed";
}

TEST_F(NonEnglishTest, AMissingFileIsAnnouncedAndLeavesEverythingEmpty) {
  // No file is put in place in this test. The introduction still waits for a key and the list
  // still opens, both with blank rows, and Enter finds no abstract to open.
  Then([&] {
    for (int row = 6; row <= 16; ++row) EXPECT_EQ(p.Text(row, 8, 64), std::string(64, ' ')) << row;
  });
  Keys({keys::kEnter});
  Then([&] {
    for (int row = 6; row <= 9; ++row) EXPECT_EQ(p.Text(row, 2, 76), std::string(76, ' ')) << row;
  });
  Keys({keys::kEnter});
  Then([&] { EXPECT_EQ(p.Text(13), std::string(80, '.')) << "no abstract"; });
  Keys({keys::kEsc});
  Visit(true);
  EXPECT_EQ(watch.notices(), std::vector<std::string>{"File not found:  \"nonrefs.cdf\""});
}

TEST_F(NonEnglishTest, AnAbstractCutToFiftyLinesScrollsToItsLastAndTheNextReferenceShowsRight) {
  std::vector<std::uint16_t> written(lay::kReferences, 1);
  // References 1, 21 and 38 get more than the fifty lines that are kept: 60, 51 and 99. The last
  // of them ends the file.
  written[0] = 60;
  written[1] = 3;
  written[20] = 51;
  written[37] = 99;
  WriteFile(written);
  Keys({keys::kEnter, keys::kEnter});
  Key(keys::kDown, 43);
  const auto atEnd = [&] {
    ExpectAbstractFrom(1, 44, 7);
    EXPECT_EQ(p.Text(23, 28, 1) + p.Text(23, 52, 1), " ▲");
  };
  Then(atEnd);
  Keys({keys::kDown});
  Then(atEnd);
  // Reference 2 showing its own citation and abstract proves that the ten lines dropped from
  // reference 1 were passed over in reading.
  Keys({keys::kEsc, keys::kDown, keys::kEnter});
  Then([&] {
    ExpectAbstractFrom(2, 1, 3);
    EXPECT_EQ(p.Text(6, 2, 76), Citation(2, 1));
  });
  Keys({keys::kEsc, keys::kEsc});
  Visit(true);
}

TEST_F(NonEnglishTest, AFileOfNothingButDigitsScrollsWithinTheAbstractWindow) {
  // Counts of 99 while the file lasts; past its end a count reads as 0.
  const std::size_t size = 3 * lay::RecordLength(99);
  files.Put(lay::kFile, std::string(size, '9'));
  Keys({keys::kEnter, keys::kEnter});
  // More than the 43 steps that a fifty-line abstract allows, so the view has to stop by itself
  // with its last row still full of text.
  Key(keys::kDown, 60);
  Then([&] { EXPECT_EQ(p.Text(21, 2, 76), std::string(76, '9')); });
  Keys({keys::kEsc, keys::kEsc});
  Visit(true);
}

}  // namespace
}  // namespace misadose
