// A fixed array of N elements indexed 0 to N - 1 by an int, the program's
// one integer type for positions and counts. An index outside the table is
// a programming error and stops the program (std::out_of_range) rather
// than reaching outside it.
#pragma once

#include <array>
#include <cstddef>

namespace misadose {

template <typename T, int N>
class Table {
  static_assert(N > 0);

 public:
  static constexpr int size() { return N; }
  T& operator[](int i) { return items_.at(static_cast<std::size_t>(i)); }
  const T& operator[](int i) const { return items_.at(static_cast<std::size_t>(i)); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  void fill(const T& v) { items_.fill(v); }

 private:
  std::array<T, static_cast<std::size_t>(N)> items_{};
};

}  // namespace misadose
