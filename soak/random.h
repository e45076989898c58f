// The soak's random numbers: SplitMix64, spelled out here rather than taken
// from <random>, whose distributions differ between standard libraries. A
// seed gives the same run with every compiler.
#pragma once

#include <cstdint>

namespace misadose::soak {

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1 (0 when n is 0).
  std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : static_cast<std::uint32_t>(Next() % n); }
  // True about `perMille` times in a thousand.
  bool Chance(std::uint32_t perMille) { return Below(1000) < perMille; }

 private:
  std::uint64_t state_;
};

}  // namespace misadose::soak
