// SDL's allocations through the game's functions: blocks cross between the C library's heap and
// mappings of their own with their bytes kept, a big block comes zeroed when asked (a kept one
// too), a block allocated before the switch is freed where it came from, and a texture's memory
// readied by several threads is what the next allocation of about its size gets. Pages faulted
// in keep their bytes.
#include "platform/sdl/big_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sdl/fresh_pages.h"
#include "platform/sdl/heap.h"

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

TEST(BigBlocks, ATexturesReadiedMemoryGoesToTheNextAllocationOfAboutItsSize) {
  engine::BigBlocksOnHugePages();
  struct Case {
    size_t readied, asked;
    bool taken;
  };
  const Case cases[] = {
      {11 * kMB + 4096, 11 * kMB + 64, true},          // a texture's pixels, SDL's alignment on top
      {11 * kMB + 4096, 11 * kMB - 64 * 1024, false},  // much smaller: not this one
      {11 * kMB, 11 * kMB + 4096, false},              // bigger than it
      {40 * kMB, 40 * kMB - 4096, true},               // a big one, kept for it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    {
      bb::TextureMemory memory(c.readied, true);
      std::vector<std::thread> helpers;
      for (int i = memory.helpers(4); i > 0; --i) helpers.emplace_back([&] { memory.Help(); });
      memory.Finish();
      for (std::thread& t : helpers) t.join();
    }
    void* p = bb::Calloc(1, c.asked);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bb::Owns(p), c.taken);
    EXPECT_TRUE(Holds(p, 0, c.asked, 0));
    std::memset(p, 5, c.asked);
    bb::Free(p);
    if (!c.taken) {  // still there for its own size
      void* q = bb::Malloc(c.readied);
      EXPECT_TRUE(bb::Owns(q));
      bb::Free(q);
    }
  }
  // Not taken, it goes once its picture's texture is made (a cropped one took less).
  const uint64_t ticket = bb::NewTicket();
  bb::TextureMemory(11 * kMB, true, ticket).Finish();
  bb::Unwarm(ticket);
  void* p = bb::Malloc(11 * kMB);
  EXPECT_FALSE(bb::Owns(p));
  bb::Free(p);
}

TEST(FreshPages, PagesFaultedInOnThreadsKeepTheirBytes) {
  // Not a whole number of pages, and more threads than some blocks have pages.
  for (const size_t length : {size_t{1}, size_t{4096 * 3 + 100}, 9 * kMB + 7}) {
    SCOPED_TRACE(length);
    std::vector<unsigned char> block(length);
    for (size_t i = 0; i < length; ++i) block[i] = static_cast<unsigned char>(i * 31 + 7);
    const std::vector<unsigned char> before = block;
    engine::FreshPages pages(block.data(), length, 4);
    pages.Wait();
    EXPECT_EQ(block, before);
  }
}

// What a scaled copy allocates, in mappings kept for the next copy: zeroed when asked (a kept one
// too), its bytes kept when resized, and freed where it came from even after the copy.
TEST(BigBlocks, ACopysBlocksComeZeroedKeepTheirBytesAndAreFreedAfterIt) {
  for (int round = 0; round < 2; ++round) {
    const engine::FrameTemporaries copying;
    void* p = bb::Calloc(1, kMB);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Holds(p, 0, kMB, 0));
    std::memset(p, 4, kMB);
    void* q = bb::Realloc(p, 3 * kMB);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(Holds(q, 0, kMB, 4));
    std::memset(q, 5, 3 * kMB);
    bb::Free(q);
  }
  void* late = nullptr;
  {
    const engine::FrameTemporaries copying;
    late = bb::Malloc(2 * kMB);
    ASSERT_NE(late, nullptr);
    std::memset(late, 6, 2 * kMB);
  }
  void* grown = bb::Realloc(late, 4 * kMB);
  ASSERT_NE(grown, nullptr);
  EXPECT_TRUE(Holds(grown, 0, 2 * kMB, 6));
  bb::Free(grown);
}

}  // namespace
