// The allocator of the program's fixed-size line blocks. It counts the
// blocks it has handed out and not yet taken back, so that tests can check
// that every block allocated is freed exactly once.
#pragma once

#include <cstddef>

namespace misadose {

class BlockHeap {
 public:
  template <typename T>
  T* Allocate() {
    ++live_;
    ++allocated_;
    return new T{};  // an exhausted heap ends the program through the new-handler
  }
  template <typename T>
  void Free(T*& block) {
    if (block == nullptr) return;
    delete block;
    block = nullptr;
    --live_;
    ++freed_;
  }
  std::size_t live() const { return live_; }
  std::size_t allocated() const { return allocated_; }
  std::size_t freed() const { return freed_; }

 private:
  std::size_t live_ = 0;
  std::size_t allocated_ = 0;
  std::size_t freed_ = 0;
};

}  // namespace misadose
