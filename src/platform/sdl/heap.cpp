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
// glibc's largest mmap threshold on 64-bit systems: a clap's hand scaled at 3840x2160 is some 9 MB.
constexpr int kMappedFromWhileCopying = 32 * 1024 * 1024;
}  // namespace
#endif

void ReturnBigBlocksWhenFreed() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  // What a frame's copies freed stays at the heap's top for the next frame's: big blocks kept
  // longer are mapped (above), so little else ever lies there.
  mallopt(M_TRIM_THRESHOLD, kMappedFromWhileCopying * 2);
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
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kMappedFromWhileCopying);
#endif
}

FrameTemporaries::~FrameTemporaries() {
  --framesCopying;
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
#endif
}

}  // namespace engine
