// SDL's allocations through the game's functions: blocks cross between the C library's heap and
// mappings of their own with their bytes kept, a big block comes zeroed when asked (a kept one
// too), and a block allocated before the switch is freed where it came from.
#include "platform/sdl/big_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

namespace bb = engine::big_blocks;
constexpr size_t kMB = size_t{1} << 20;

bool Holds(const void* p, size_t from, size_t to, unsigned char value) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = from; i < to; ++i)
    if (b[i] != value) return false;
  return true;
}

TEST(BigBlocks, ResizedAcrossTheThresholdABlockKeepsItsBytes) {
  void* p = bb::Malloc(1000);
  ASSERT_NE(p, nullptr);
  std::memset(p, 1, 1000);
  for (const size_t size : {20 * kMB, 40 * kMB, 100 * kMB, 64 * kMB, size_t{100}}) {
    SCOPED_TRACE(size);
    void* q = bb::Realloc(p, size);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(Holds(q, 0, std::min<size_t>(size, 1000), 1));
    // What it was grown by is written too, and must survive the next move.
    if (size > 1000) std::memset(static_cast<char*>(q) + 1000, 1, std::min(size, 20 * kMB) - 1000);
    p = q;
  }
  bb::Free(p);
}

TEST(BigBlocks, ABigBlockComesZeroedAndTheCLibrarysGoBackToIt) {
  // Also when it is one freed before and kept for reuse.
  for (int round = 0; round < 2; ++round) {
    void* big = bb::Calloc(5, 4 * kMB);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(Holds(big, 0, 20 * kMB, 0));
    std::memset(big, 3, 20 * kMB);
    bb::Free(big);
  }
  // Allocated before SDL took these functions: the C library's own, whatever its size.
  for (const size_t size : {size_t{64}, 32 * kMB}) {
    void* before = std::malloc(size);
    ASSERT_NE(before, nullptr);
    std::memset(before, 2, size);
    void* grown = bb::Realloc(before, size * 2);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(Holds(grown, 0, size, 2));
    bb::Free(grown);
    bb::Free(std::malloc(size));
  }
  EXPECT_EQ(bb::Calloc(SIZE_MAX / 2, 4), nullptr);
}

}  // namespace
