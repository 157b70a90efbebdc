#include "platform/sdl/heap.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

#if defined(__GLIBC__)
namespace {
// glibc's own starting value; setting it at all keeps glibc from moving it.
constexpr int kMappedFrom = 128 * 1024;
// Freed memory at the heap's top kept for what comes next, rather than given back and asked for
// again within a frame.
constexpr int kKeptAtTop = 64 * 1024 * 1024;
}  // namespace
#endif

void ReturnBigBlocksWhenFreed() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
  // The decoders take little from the heap but their pictures (mapped, above), so sharing it
  // costs them next to nothing.
  mallopt(M_ARENA_MAX, 1);
#endif
}

namespace {
thread_local int framesCopying = 0;
}  // namespace

bool FrameTemporaries::Active() {
  return framesCopying > 0;
}

FrameTemporaries::FrameTemporaries() {
  ++framesCopying;
}

FrameTemporaries::~FrameTemporaries() {
  --framesCopying;
}

}  // namespace engine
