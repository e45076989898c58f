// The allocator of the program's fixed-size line blocks. It counts the
// blocks it has handed out and not yet taken back, so that tests can check
// that every block allocated is freed exactly once.
//
// Each block is a separate allocation of its own size, zero-filled, as
// `new T{}` gives. They come from large runs of blocks that the system
// hands out untouched, so a block takes memory only once something is
// written into it: the 2,730 blocks the program allocates at start cost
// nothing until a topic reads its lines into them. A block freed is kept
// for the next allocation of its size; the runs go with the heap. Under a
// sanitizer every block is a `new` of its own, so that a block used after
// it was freed is still caught.
//
// The blocks are carved from calloc'd runs, which create the objects the
// blocks hold; a freed block is zeroed again when it is handed out anew.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

// Under AddressSanitizer each block is an allocation of its own.
#if defined(__SANITIZE_ADDRESS__)
#define MISADOSE_BLOCKS_ONE_BY_ONE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MISADOSE_BLOCKS_ONE_BY_ONE 1
#endif
#endif

namespace misadose {

class BlockHeap {
 public:
  BlockHeap() = default;
  ~BlockHeap();
  BlockHeap(const BlockHeap&) = delete;
  BlockHeap& operator=(const BlockHeap&) = delete;

  template <typename T>
  T* Allocate() {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>, "a block is plain bytes");
    ++live_;
    ++allocated_;
#if defined(MISADOSE_BLOCKS_ONE_BY_ONE)
    return new T{};  // an exhausted heap ends the program through the new-handler
#else
    return std::launder(static_cast<T*>(Take(sizeof(T))));
#endif
  }
  template <typename T>
  void Free(T*& block) {
    if (block == nullptr) return;
#if defined(MISADOSE_BLOCKS_ONE_BY_ONE)
    delete block;
#else
    Give(block, sizeof(T));
#endif
    block = nullptr;
    --live_;
    ++freed_;
  }
  std::size_t live() const { return live_; }
  std::size_t allocated() const { return allocated_; }
  std::size_t freed() const { return freed_; }

 private:
  // The blocks of one size: runs of them, the next one never handed out,
  // and those freed.
  struct Pool {
    std::size_t size = 0;
    std::vector<void*> runs;
    char* next = nullptr;  // in the last run, never handed out
    char* end = nullptr;
    std::vector<void*> freed;
  };
  // A zero-filled block of `size` bytes; an exhausted heap ends the
  // program through the new-handler, as `new` does.
  void* Take(std::size_t size);
  void Give(void* block, std::size_t size);
  Pool& PoolFor(std::size_t size);

  std::vector<Pool> pools_;  // a block size or two
  std::size_t live_ = 0;
  std::size_t allocated_ = 0;
  std::size_t freed_ = 0;
};

}  // namespace misadose
