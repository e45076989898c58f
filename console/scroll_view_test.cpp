#include "console/scroll_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless_platform.h"

namespace misadose {
namespace {

// A list of `count` numbered lines in rows 5 to 9, columns 2 to 20, of a
// headless screen.
struct Listing {
  explicit Listing(int count) {
    for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i) + (i % 2 == 0 ? " (even)" : ""));
  }
  static constexpr Rect kArea{5, 2, 9, 20};
  ScrollView View() const { return ScrollView(kArea, kArea.top, 0, static_cast<int>(lines.size()) - 1); }
  auto Put(Ui& ui) const {
    return [&ui, this](int line, int row) { ui.screen.PutString(lines[static_cast<std::size_t>(line)], row, 2, kAttrNormal); };
  }
  // The area as a view that starts at `top` draws it on a blank screen.
  std::string Fresh(int top) const {
    HeadlessPlatform p;
    Ui ui(p);
    ScrollView v = View();
    v.StartAt(top);
    v.Fill(Put(ui));
    return p.Rows(kArea.top, kArea.bottom);
  }
  std::vector<std::string> lines;
};

TEST(ScrollView, PagingKeysMoveAHeightOrToAnEndAndDrawWhatComesIntoView) {
  struct Case {
    int count, start;
    std::vector<KeyStroke> keys;
    int top;  // where the view stands after the keys
  };
  const Case cases[] = {
      {23, 0, {keys::kPgDn}, 5},
      {23, 0, {keys::kPgDn, keys::kPgDn, keys::kPgDn, keys::kPgDn, keys::kPgDn}, 18},  // held at the end
      {23, 16, {keys::kPgDn}, 18},  // less than a height left: the rows still in view move up
      {23, 18, {keys::kPgUp}, 13},
      {23, 3, {keys::kPgUp}, 0},  // less than a height back
      {23, 0, {keys::kEnd}, 18},
      {23, 12, {keys::kHome}, 0},
      {23, 2, {keys::kEnd, keys::kHome, keys::kPgDn, keys::kPgUp}, 0},
      {6, 0, {keys::kEnd}, 1},
  };
  for (const Case& c : cases) {
    Listing l(c.count);
    HeadlessPlatform p;
    Ui ui(p);
    ScrollView v = l.View();
    v.StartAt(c.start);
    v.Fill(l.Put(ui));
    for (KeyStroke k : c.keys) v.Jump(ui.screen, k, l.Put(ui));
    EXPECT_EQ(v.Top(), c.top) << c.count << " lines from " << c.start;
    EXPECT_EQ(v.Bottom(), std::min(c.count - 1, c.top + 4));
    EXPECT_EQ(p.Rows(5, 9), l.Fresh(c.top)) << c.count << " lines from " << c.start;
    EXPECT_EQ(v.MoreAbove(), c.top > 0);
    EXPECT_EQ(v.MoreBelow(), c.top + 5 < c.count);
  }
}

TEST(ScrollView, AJumpThatGoesNowhereOrAnotherKeyChangesNothing) {
  Listing l(23);
  HeadlessPlatform p;
  Ui ui(p);
  ScrollView v = l.View();
  v.Fill(l.Put(ui));
  const ScreenCells before = p.Cells();
  for (KeyStroke k : {keys::kPgUp, keys::kHome, keys::kUp, keys::kDown, keys::kEnter, keys::Char('x')}) {
    EXPECT_FALSE(v.Jump(ui.screen, k, l.Put(ui))) << int{k.ch} << "/" << int{k.scan};
  }
  EXPECT_TRUE(p.Cells() == before);
  // A list the area holds whole does not move at all.
  Listing shortList(3);
  ScrollView s = shortList.View();
  for (KeyStroke k : {keys::kPgDn, keys::kEnd}) EXPECT_FALSE(s.Jump(ui.screen, k, shortList.Put(ui)));
  EXPECT_EQ(s.Top(), 0);
}

TEST(ScrollView, StartAtPutsTheLineInViewAsHighAsTheEndAllows) {
  Listing l(23);
  struct Case {
    int line, top;
  };
  for (const Case& c : {Case{0, 0}, Case{7, 7}, Case{18, 18}, Case{20, 18}, Case{22, 18}, Case{40, 18}, Case{-3, 0}}) {
    ScrollView v = l.View();
    v.StartAt(c.line);
    EXPECT_EQ(v.Top(), c.top) << c.line;
    EXPECT_EQ(v.Bottom(), c.top + 4) << c.line;
  }
  ScrollView empty(Listing::kArea, 5, 0, -1);
  empty.StartAt(3);
  EXPECT_FALSE(empty.MoreAbove() || empty.MoreBelow());
  EXPECT_LT(empty.Bottom(), empty.Top()) << "an empty list shows no line";
}

}  // namespace
}  // namespace misadose
