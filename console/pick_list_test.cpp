#include "console/pick_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace misadose {
namespace {

struct MoveCase {
  int count, start;
  PickList::Ends ends;
  std::vector<KeyStroke> keys;
  int selected;
};

TEST(PickList, TheCursorKeysMoveOneItemAndWrapOrStopAtTheEnds) {
  using enum PickList::Ends;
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

TEST(PickList, OtherKeysAreNotMovesAndACharacterOfACursorKeysCodeIs) {
  PickList pick(5, 2, PickList::Ends::kWrap);
  for (KeyStroke k : {keys::kEnter, keys::kEsc, keys::kLeft, keys::Char('j'), keys::kCtrl2, keys::F(1)}) {
    EXPECT_FALSE(pick.Move(k)) << int{k.ch} << "/" << int{k.scan};
  }
  EXPECT_EQ(pick.Selected(), 2);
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
  EXPECT_TRUE(empty.AtFirst() && empty.AtLast());
}

}  // namespace
}  // namespace misadose
