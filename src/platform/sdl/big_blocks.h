// SDL's big blocks (a texture, a decoded picture: some 35-60 MB each at 3840x2160) each in a
// mapping of its own on the kernel's huge pages, and kept a while once freed for the next ones.
// The kernel faulted in and zeroed a fresh block at some 0.7 ms a MB here, so that making one
// background's texture held the window's thread 30-60 ms.
// What SDL makes and frees within one scaled copy (FrameTemporaries) is kept mapped for the next.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace engine {

// From now on SDL allocates through the functions below. Blocks allocated before stay valid:
// whatever these did not map themselves goes to the C library.
void BigBlocksOnHugePages();

namespace big_blocks {
void* Malloc(size_t size);
void* Calloc(size_t count, size_t size);
void* Realloc(void* p, size_t size);
void Free(void* p);
// Whether `p` is one of the blocks these map (else the C library's).
bool Owns(const void* p);
// A ticket for a picture's TextureMemory; Unwarm: the smaller block readied under it goes back,
// if nothing took it (a cropped texture is smaller than its picture).
uint64_t NewTicket();
void Unwarm(uint64_t ticket);
// Once SDL allocates through these: the block for a picture's texture, made while the picture
// decodes and kept for the next big allocation (its texture, made on the window's thread), so
// that the kernel maps and zeroes it on the picture's decoders instead. `smaller`: a block under
// the big ones' size too, for a texture made on the CPU (the software renderer's); taken by the
// next allocation of about its size, and freed at once, or given back untaken once its picture's
// texture is made (`ticket`: the picture's, for Unwarm).
class TextureMemory {
 public:
  TextureMemory(size_t size, bool smaller, uint64_t ticket = 0);
  // Finishes.
  ~TextureMemory();
  TextureMemory(const TextureMemory&) = delete;
  TextureMemory& operator=(const TextureMemory&) = delete;

  // How many threads besides the one that finishes may help, of `threads`.
  int helpers(int threads) const;
  // Faults in parts of it that no one has taken yet.
  void Help();
  // The parts left faulted in here, those under way waited for; the block is then given over.
  void Finish();

 private:
#if defined(__linux__) && !defined(__EMSCRIPTEN__)  // where blocks are mapped
  uint64_t ticket_;
  char* p_ = nullptr;
  size_t length_ = 0;  // what is to be faulted in (0: nothing)
  bool smaller_ = false;
  size_t parts_ = 0;
  std::atomic<size_t> next_ = 0;
  std::mutex partsMutex_;
  std::condition_variable partsDone_;
  size_t done_ = 0;
#endif
};
}  // namespace big_blocks

}  // namespace engine
