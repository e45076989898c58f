// A fixed array whose elements are numbered 1 to N, as the program's tables
// are. An index outside 1..N is a programming error and stops the program
// (std::out_of_range) rather than reaching outside the table.
#pragma once

#include <array>
#include <cstddef>

namespace misadose {

template <typename T, std::size_t N>
class Numbered {
 public:
  static constexpr std::size_t size() { return N; }
  T& operator[](std::size_t i) { return items_.at(i - 1); }
  const T& operator[](std::size_t i) const { return items_.at(i - 1); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  void fill(const T& v) { items_.fill(v); }

 private:
  std::array<T, N> items_{};
};

}  // namespace misadose
