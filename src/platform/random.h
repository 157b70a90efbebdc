// The game's one source of chance: seedable, and the same draws on every platform.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed) { state_ = seed ^ 0x9e3779b97f4a7c15ull; }

  // A uniform integer in [a, b); a when the range is empty.
  int Range(int a, int b) {
    if (b <= a) return a;
    const uint64_t span = static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
    // Rejection keeps the draw uniform whatever the span.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = Next();
    while (r >= limit);
    return a + static_cast<int>(r % span);
  }

 private:
  uint64_t Next() {  // splitmix64
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  uint64_t state_;
};

}  // namespace engine
