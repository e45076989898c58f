// The range forms of the search algorithms that C++20 gives and the
// libc++ of emscripten 3.1.6 (LLVM 14) lacks, for the browser edition's
// build only (web/CMakeLists.txt puts this before every source there):
// the program's code uses them as any C++20 library has them. With a
// libc++ that has them this header adds nothing.
#pragma once

#include <version>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

#include <algorithm>
#include <iterator>
#include <utility>

namespace std::ranges {

namespace misadose_compat {

struct Find {
  template <class I, class S, class T>
  constexpr I operator()(I first, S last, const T& value) const {
    for (; first != last; ++first) {
      if (*first == value) break;
    }
    return first;
  }
  template <class R, class T>
  constexpr auto operator()(R&& r, const T& value) const {
    return (*this)(std::begin(r), std::end(r), value);
  }
};

struct FindIf {
  template <class I, class S, class P>
  constexpr I operator()(I first, S last, P pred) const {
    for (; first != last; ++first) {
      if (pred(*first)) break;
    }
    return first;
  }
  template <class R, class P>
  constexpr auto operator()(R&& r, P pred) const {
    return (*this)(std::begin(r), std::end(r), std::move(pred));
  }
};

template <bool kWhenFound, bool kResultIfFound>
struct Quantifier {
  template <class R, class P>
  constexpr bool operator()(R&& r, P pred) const {
    for (auto&& x : r) {
      if (static_cast<bool>(pred(x)) == kWhenFound) return kResultIfFound;
    }
    return !kResultIfFound;
  }
};

struct Count {
  template <class R, class T>
  constexpr std::ptrdiff_t operator()(R&& r, const T& value) const {
    std::ptrdiff_t n = 0;
    for (auto&& x : r) n += x == value ? 1 : 0;
    return n;
  }
};

struct CountIf {
  template <class R, class P>
  constexpr std::ptrdiff_t operator()(R&& r, P pred) const {
    std::ptrdiff_t n = 0;
    for (auto&& x : r) n += pred(x) ? 1 : 0;
    return n;
  }
};

}  // namespace misadose_compat

inline constexpr misadose_compat::Find find{};
inline constexpr misadose_compat::FindIf find_if{};
inline constexpr misadose_compat::Quantifier<false, false> all_of{};
inline constexpr misadose_compat::Quantifier<true, true> any_of{};
inline constexpr misadose_compat::Quantifier<true, false> none_of{};
inline constexpr misadose_compat::Count count{};
inline constexpr misadose_compat::CountIf count_if{};

}  // namespace std::ranges

#endif
