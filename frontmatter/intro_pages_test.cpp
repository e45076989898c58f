/*
 * Plays the two introductory pages on a headless console and checks the screen while they stand.
 * Keys and checks are queued as a script before ShowIntroPages is called; a Then step runs inside
 * the call, when the wait for a key comes to it. Each such step raises pagesSeen, so a check that
 * never ran makes the test fail instead of passing unnoticed.
 */
#include "frontmatter/intro_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/headless_platform.h"
#include "frontmatter/title_screen.h"
#include "tests/support/text.h"

namespace misadose {
namespace {

using testing::Repeat;

// Keeps the whole field, trailing blanks too: with one blank at either side it must fill the
// interior's 68 columns.
std::string LineText(const IntroLine& line) { return std::string(line.data(), line.size()); }

// The background is shaded first and saved in `before`, so a test can tell that closing the window
// restored the screen cell for cell.
class IntroPagesTest : public ::testing::Test {
 protected:
  IntroPagesTest() {
    for (int r = 0; r < kRows; ++r) ui.screen.PutLine(std::string(80, static_cast<char>(0xB1)), r, kAttrNormal);
    before = p.Cells();
  }
  // The window's interior as it should stand with `page` on it.
  void ExpectPage(const IntroPage& page, const char* which) {
    // The interior starts at screen row 1, column 6, and line i goes to window row i + 1, so page
    // lines stand on screen rows 2 to 21 with a blank row above.
    EXPECT_EQ(p.Text(1, 6, 68), std::string(68, ' ')) << which;
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(p.Text(2 + i, 6, 68), " " + LineText(page[static_cast<std::size_t>(i)]) + " ")
          << which << ", screen row " << 2 + i;
      EXPECT_EQ(p.Attrs(2 + i, 6, 68), std::string(68, '.')) << which << ", screen row " << 2 + i;
    }
    EXPECT_EQ(p.Rows(22, 23, 6, 68), std::string(68, ' ') + "\n" + std::string(68, ' ')) << which;
    EXPECT_EQ(p.Text(21, 26, 25), "Press any key to continue") << which;
    EXPECT_EQ(p.Text(12, 0, 5) + p.Text(12, 75, 5), Repeat("▒", 10)) << which << ": the background beside it";
  }
  HeadlessPlatform p;
  Ui ui{p};
  ScreenCells before{};
};

TEST_F(IntroPagesTest, TwoPagesInOneFramedWindowThenTheBackgroundAgain) {
  int pagesSeen = 0;
  p.Then([&] {
    ++pagesSeen;
    const std::size_t n = kMakersNotice.size();
    // The title is centred in the 68 columns between the corners: 28 characters leave 20 on each
    // side. With an odd remainder the extra column goes to the right.
    const std::size_t left = (68 - n) / 2;
    EXPECT_EQ(p.Text(0, 5, 70), "╔" + Repeat("═", static_cast<int>(left)) + std::string(kMakersNotice) +
                                    Repeat("═", static_cast<int>(68 - left - n)) + "╗");
    EXPECT_EQ(p.Text(24, 5, 70), "╚" + Repeat("═", 68) + "╝");
    ExpectPage(DisclaimerPage(), "page 1");
  });
  p.Key(keys::Char('x'));
  p.Then([&] {
    ++pagesSeen;
    ExpectPage(GuidePage(), "page 2");
  });
  p.Key(keys::kPgDn);
  ShowIntroPages(ui);
  EXPECT_EQ(pagesSeen, 2);
  EXPECT_TRUE(p.ScriptEmpty());
  EXPECT_TRUE(p.Cells() == before) << "the background shows again";
  EXPECT_EQ(ui.windows.windowDepth(), 0);
}

// Three keys wait before the first page is drawn. Each page takes one, and the 'q' read afterwards
// proves that the third was neither used nor thrown away.
TEST_F(IntroPagesTest, KeysTypedAheadTurnThePagesAtOnce) {
  p.Keys({keys::kEnter, keys::kEsc, keys::Char('q')});
  ShowIntroPages(ui);
  EXPECT_FALSE(p.ScriptEmpty()) << "exactly two keys are taken";
  EXPECT_EQ(ui.keyboard.ReadKey().Code(), 'q');
  EXPECT_TRUE(p.Cells() == before);
}

// Were the NUL key to count, the first check would already find the guide. Two in a row before the
// second check show that the wait goes on past several.
TEST_F(IntroPagesTest, TheNulKeyTurnsNoPage) {
  int pagesSeen = 0;
  p.Key(keys::kCtrl2);
  p.Then([&] {
    ++pagesSeen;
    ExpectPage(DisclaimerPage(), "page 1 after Ctrl+@");
  });
  p.Keys({keys::Char(' '), keys::kCtrl2, keys::kCtrl2});
  p.Then([&] {
    ++pagesSeen;
    ExpectPage(GuidePage(), "page 2 after Ctrl+@");
  });
  p.Key(keys::kEsc);
  ShowIntroPages(ui);
  EXPECT_EQ(pagesSeen, 2);
  EXPECT_TRUE(p.ScriptEmpty());
  EXPECT_TRUE(p.Cells() == before);
}

}  // namespace
}  // namespace misadose
