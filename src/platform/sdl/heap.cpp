#include "platform/sdl/heap.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void ReturnBigBlocksWhenFreed() {
#if defined(__GLIBC__)
  // Setting the threshold at all keeps glibc from moving it; 128 KiB is its own starting value.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // The decoders take little from the heap but their pictures (mapped, above), so sharing it
  // costs them next to nothing.
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace engine
