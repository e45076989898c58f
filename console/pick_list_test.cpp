/*
 * Runs PickList through tables of cases: each builds a list, feeds it keys and compares the item
 * left selected. Move's answer is checked at every key too, since it tells whether the key is a
 * moving one, not whether the highlight changed. Smaller tests cover Select, the keys that Move
 * refuses and the queries for the two ends.
 */
#include "console/pick_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace misadose {
namespace {

// `start` goes to the constructor as it is, so it may lie outside the list; with no keys a case
// tests only how the constructor holds it in range.
struct MoveCase {
  int count, start;
  PickList::Ends ends;
  std::vector<KeyStroke> keys;
  int selected;
};

TEST(PickList, TheCursorKeysMoveOneItemAndWrapOrStopAtTheEnds) {
  using enum PickList::Ends;
  // Six Downs in a list of six go through 1 to 5 and wrap to 0. With no items the last index is
  // held at 0, so wrapping upwards gives 0, not -1.
  const MoveCase cases[] = {
      {11, 0, kWrap, {keys::kUp}, 10},
      {11, 10, kWrap, {keys::kDown}, 0},
      {11, 4, kWrap, {keys::kDown, keys::kDown, keys::kUp}, 5},
      {6, 0, kWrap, std::vector<KeyStroke>(6, keys::kDown), 0},
      {3, 0, kStop, {keys::kUp}, 0},
      {3, 2, kStop, {keys::kDown, keys::kDown}, 2},
      {3, 0, kStop, {keys::kDown, keys::kDown, keys::kDown, keys::kUp}, 1},
      {1, 0, kWrap, {keys::kDown, keys::kUp}, 0},
      {0, 0, kStop, {keys::kDown, keys::kUp}, 0},
      {0, 0, kWrap, {keys::kUp}, 0},
      {6, 9, kWrap, {}, 5},   // a start beyond the list is held to its last item
      {6, -3, kWrap, {}, 0},
  };
  for (const MoveCase& c : cases) {
    PickList pick(c.count, c.start, c.ends);
    for (KeyStroke k : c.keys) EXPECT_TRUE(pick.Move(k));
    EXPECT_EQ(pick.Selected(), c.selected) << c.count << " items from " << c.start << ", " << c.keys.size() << " keys";
  }
}

// PgUp and PgDn move a page, Home and End to the ends; none of them wraps,
// in a menu that wraps on Up and Down or not.
TEST(PickList, ThePagingKeysMoveAPageOrToAnEndAndNeverWrap) {
  using enum PickList::Ends;
  struct PageCase {
    int count, start, page;
    PickList::Ends ends;
    std::vector<KeyStroke> keys;
    int selected;
  };
  // Four pages of 10 from item 0 reach 10, 20 and 30, then 40 is held to 37. Page 0 stands for the
  // whole list: with 11 items, PgDn from 3 aims at 14 and is held to 10.
  const PageCase cases[] = {
      {38, 0, 10, kStop, {keys::kPgDn}, 10},
      {38, 0, 10, kStop, {keys::kPgDn, keys::kPgDn, keys::kPgDn, keys::kPgDn}, 37},  // held at the end
      {38, 37, 10, kStop, {keys::kPgDn}, 37},
      {38, 15, 10, kStop, {keys::kPgUp}, 5},
      {38, 5, 10, kStop, {keys::kPgUp}, 0},
      {38, 20, 10, kStop, {keys::kHome}, 0},
      {38, 20, 10, kStop, {keys::kEnd}, 37},
      {11, 10, 0, kWrap, {keys::kPgDn}, 10},  // the whole menu is a page: no wrap at the end
      {11, 3, 0, kWrap, {keys::kPgDn}, 10},
      {11, 0, 0, kWrap, {keys::kPgUp}, 0},
      {11, 0, 0, kWrap, {keys::kEnd, keys::kDown}, 0},  // Down still wraps
      {11, 5, 0, kWrap, {keys::kHome, keys::kUp}, 10},
      {0, 0, 10, kStop, {keys::kPgDn, keys::kEnd, keys::kHome, keys::kPgUp}, 0},
      {1, 0, 0, kWrap, {keys::kPgDn, keys::kEnd}, 0},
  };
  for (const PageCase& c : cases) {
    PickList pick(c.count, c.start, c.ends, c.page);
    for (KeyStroke k : c.keys) EXPECT_TRUE(pick.Move(k));
    EXPECT_EQ(pick.Selected(), c.selected) << c.count << " items from " << c.start << ", page " << c.page << ", "
                                           << c.keys.size() << " keys";
  }
}

TEST(PickList, AClickSelectsAnItemTheListHas) {
  PickList pick(6, 2, PickList::Ends::kWrap);
  EXPECT_TRUE(pick.Select(5));
  EXPECT_EQ(pick.Selected(), 5);
  // Items are numbered from 0, so 6 is one past the end; a refused Select leaves the 5 chosen
  // before.
  EXPECT_FALSE(pick.Select(6));
  EXPECT_FALSE(pick.Select(-1));
  EXPECT_EQ(pick.Selected(), 5);
}

TEST(PickList, OtherKeysAreNotMovesAndACharacterOfACursorKeysCodeIs) {
  PickList pick(5, 2, PickList::Ends::kWrap);
  for (KeyStroke k : {keys::kEnter, keys::kEsc, keys::kLeft, keys::Char('j'), keys::kCtrl2, keys::F(1)}) {
    EXPECT_FALSE(pick.Move(k)) << int{k.ch} << "/" << int{k.scan};
  }
  EXPECT_EQ(pick.Selected(), 2);
  // Down's code is 0x50 - 14 + 128 = 0xC2, and Code() returns a nonzero character unchanged, so
  // Move sees the same value for both.
  EXPECT_TRUE(pick.Move(KeyStroke{0xC2, 0})) << "the character with cursor down's code acts as it does";
  EXPECT_EQ(pick.Selected(), 3);
}

TEST(PickList, TheEndsAreKnown) {
  PickList pick(3, 0, PickList::Ends::kStop);
  EXPECT_TRUE(pick.AtFirst());
  EXPECT_FALSE(pick.AtLast());
  pick.Move(keys::kDown);
  pick.Move(keys::kDown);
  EXPECT_TRUE(pick.AtLast());
  PickList empty(0, 0, PickList::Ends::kStop);
  // The selection of an empty list is 0 and its count - 1 is -1, so both tests hold at once.
  EXPECT_TRUE(empty.AtFirst() && empty.AtLast());
}

}  // namespace
}  // namespace misadose
