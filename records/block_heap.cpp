#include "records/block_heap.h"

#include <cstdlib>
#include <cstring>

namespace misadose {

namespace {

// The bytes of one run of blocks: large enough for all the blocks the
// program allocates at start of the commonest size (2,000 of 76 bytes).
constexpr std::size_t kRunBytes = 256 * 1024;

// A run of zero-filled bytes; null when there is no memory. An allocation
// this large comes straight from the system (glibc maps it), whose pages
// stay untouched, and so take no memory, until a block in them is written.
void* NewRun() { return std::calloc(1, kRunBytes); }

}  // namespace

BlockHeap::~BlockHeap() {
  for (const Pool& pool : pools_) {
    for (void* run : pool.runs) std::free(run);
  }
}

BlockHeap::Pool& BlockHeap::PoolFor(std::size_t size) {
  for (Pool& pool : pools_) {
    if (pool.size == size) return pool;
  }
  Pool& added = pools_.emplace_back();
  added.size = size;
  return added;
}

void* BlockHeap::Take(std::size_t size) {
  Pool& pool = PoolFor(size);
  if (!pool.freed.empty()) {
    void* block = pool.freed.back();
    pool.freed.pop_back();
    std::memset(block, 0, size);
    return block;
  }
  if (pool.next == nullptr || static_cast<std::size_t>(pool.end - pool.next) < size) {
    pool.runs.reserve(pool.runs.size() + 1);
    void* run = NewRun();
    while (run == nullptr) {
      const std::new_handler handler = std::get_new_handler();
      if (handler == nullptr) throw std::bad_alloc();
      handler();
      run = NewRun();
    }
    pool.runs.push_back(run);
    pool.next = static_cast<char*>(run);
    pool.end = pool.next + kRunBytes;
  }
  void* block = pool.next;
  pool.next += size;
  return block;
}

void BlockHeap::Give(void* block, std::size_t size) { PoolFor(size).freed.push_back(block); }

}  // namespace misadose
