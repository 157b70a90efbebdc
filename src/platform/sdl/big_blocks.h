// SDL's big blocks (a texture, a decoded picture: some 35-60 MB each at 3840x2160) each in a
// mapping of its own on the kernel's huge pages, and kept a while once freed for the next ones.
// The kernel faulted in and zeroed a fresh block at some 0.7 ms a MB here, so that making one
// background's texture held the window's thread 30-60 ms.
#pragma once

#include <cstddef>

namespace engine {

// From now on SDL allocates through the functions below. Blocks allocated before stay valid:
// whatever these did not map themselves goes to the C library.
void BigBlocksOnHugePages();

namespace big_blocks {
void* Malloc(size_t size);
void* Calloc(size_t count, size_t size);
void* Realloc(void* p, size_t size);
void Free(void* p);
// Once SDL allocates through these: a block of that size made and freed, kept for the next big
// allocation (a picture's texture, made on the window's thread), so that the kernel maps and
// zeroes it on the calling thread (a picture's decoder) instead.
void Warm(size_t size);
}  // namespace big_blocks

}  // namespace engine
