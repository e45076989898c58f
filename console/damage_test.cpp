/*
 * Checks that Take reports the right cells through its callback and remembers them as the picture
 * shown. Each test makes its own ScreenDamage and runs several takes on it, since what one take
 * reports depends on what the earlier ones left behind. TakeAll gathers a take's callbacks into a
 * list to compare.
 */
#include "console/damage.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace misadose {
namespace {

using Changes = std::vector<std::pair<int, Cell>>;

Changes TakeAll(ScreenDamage& damage, const ScreenCells& cells) {
  Changes out;
  const int n = damage.Take(cells, [&out](int i, Cell c) { out.emplace_back(i, c); });
  EXPECT_EQ(n, static_cast<int>(out.size())) << "the count is of the cells handed over";
  return out;
}

TEST(ScreenDamage, HandsOverEveryCellUntilAPictureIsKnown) {
  ScreenDamage damage;
  ScreenCells cells{};
  EXPECT_FALSE(damage.Known());
  const Changes first = TakeAll(damage, cells);
  ASSERT_EQ(first.size(), static_cast<std::size_t>(kCells)) << "even cells that equal the default";
  EXPECT_EQ(first.front().first, 0);
  EXPECT_EQ(first.back().first, kCells - 1);
  EXPECT_TRUE(damage.Known());
  EXPECT_TRUE(TakeAll(damage, cells).empty()) << "nothing changed since";
}

TEST(ScreenDamage, HandsOverOnlyTheChangedCellsInOrderAndKeepsThem) {
  ScreenDamage damage;
  ScreenCells cells{};
  TakeAll(damage, cells);
  // Written before cell 3 on purpose: the expected order is by index (3, 479, 1999), not by order
  // of writing.
  cells[5 * kCols + 79] = Cell{'b', 0x70};
  cells[3] = Cell{'a', 0x07};  // the character alone changed
  cells[kCells - 1] = Cell{' ', 0x1F};  // the attribute alone changed
  const Changes changes = TakeAll(damage, cells);
  const Changes expected = {{3, Cell{'a', 0x07}}, {5 * kCols + 79, Cell{'b', 0x70}}, {kCells - 1, Cell{' ', 0x1F}}};
  EXPECT_EQ(changes, expected);
  EXPECT_TRUE(damage.Shown() == cells) << "what was handed over is taken as shown";

  cells[3] = Cell{' ', 0x07};  // back as it was at first: still a change from what shows
  EXPECT_EQ(TakeAll(damage, cells), (Changes{{3, Cell{' ', 0x07}}}));
}

// The cells stay the same throughout, so only Forget can explain the second full take; the empty
// third one shows that a single full take makes the picture known again.
TEST(ScreenDamage, ForgetHandsOverEveryCellAgain) {
  ScreenDamage damage;
  ScreenCells cells{};
  cells[100] = Cell{'x', 0x0F};
  TakeAll(damage, cells);
  damage.Forget();
  EXPECT_FALSE(damage.Known());
  EXPECT_EQ(TakeAll(damage, cells).size(), static_cast<std::size_t>(kCells));
  EXPECT_TRUE(TakeAll(damage, cells).empty());
}

}  // namespace
}  // namespace misadose
