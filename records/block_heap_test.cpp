#include "records/block_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "records/shelf.h"

namespace misadose {
namespace {

using Line80 = std::array<char, 80>;

bool AllZero(const auto& block) {
  return std::all_of(block.begin(), block.end(), [](char c) { return c == 0; });
}

// Every block is zero-filled and apart from every other, across runs and
// sizes, and a block freed and handed out again comes back zero-filled.
TEST(BlockHeap, HandsOutZeroFilledBlocksThatNeverOverlap) {
  BlockHeap heap;
  std::vector<Line80*> wide;
  std::vector<Line76*> narrow;  // the management lines' blocks
  // More than one run of each size.
  for (int i = 0; i < 4000; ++i) {
    wide.push_back(heap.Allocate<Line80>());
    narrow.push_back(heap.Allocate<Line76>());
  }
  for (Line80* b : wide) ASSERT_TRUE(AllZero(*b));
  for (Line76* b : narrow) ASSERT_TRUE(AllZero(*b));
  for (Line80* b : wide) b->fill('w');
  for (Line76* b : narrow) b->fill('n');
  for (Line80* b : wide) ASSERT_TRUE(std::all_of(b->begin(), b->end(), [](char c) { return c == 'w'; }));
  for (Line76* b : narrow) ASSERT_TRUE(std::all_of(b->begin(), b->end(), [](char c) { return c == 'n'; }));

  std::vector<std::uintptr_t> starts;
  for (Line80* b : wide) starts.push_back(reinterpret_cast<std::uintptr_t>(b));
  for (Line76* b : narrow) starts.push_back(reinterpret_cast<std::uintptr_t>(b));
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end());

  heap.Free(wide[17]);
  EXPECT_EQ(wide[17], nullptr);
  Line80* reused = heap.Allocate<Line80>();
  EXPECT_TRUE(AllZero(*reused));
  EXPECT_EQ(heap.live(), 8000u);
  EXPECT_EQ(heap.allocated(), 8001u);
  EXPECT_EQ(heap.freed(), 1u);

  heap.Free(reused);
  for (Line80*& b : wide) heap.Free(b);
  for (Line76*& b : narrow) heap.Free(b);
  EXPECT_EQ(heap.live(), 0u);
  EXPECT_EQ(heap.freed(), 8001u);
}

// The program's 2,730 line blocks, lent for a run and taken back whole.
TEST(BlockHeap, LendsTheShelfItsLineBlocksAndTakesThemAllBack) {
  BlockHeap heap;
  TopicShelf shelf;
  {
    LineBlocks blocks(heap, shelf);
    EXPECT_EQ(heap.live(), static_cast<std::size_t>(LineBlocks::kCount));
    for (const TextLine* line : shelf.toxicities.lines) ASSERT_TRUE(AllZero(*line));
    for (const auto& section : shelf.management.texts) {
      for (const Line76* line : section) ASSERT_TRUE(AllZero(*line));
    }
  }
  EXPECT_EQ(heap.live(), 0u);
  EXPECT_EQ(heap.freed(), static_cast<std::size_t>(LineBlocks::kCount));
}

}  // namespace
}  // namespace misadose
