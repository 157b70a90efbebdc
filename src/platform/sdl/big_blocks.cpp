#include "platform/sdl/big_blocks.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/sdl/heap.h"
#define LITTLEHOUSE_HUGE_PAGES 1
#endif

namespace engine {

#ifdef LITTLEHOUSE_HUGE_PAGES
namespace {

// Only the biggest: a 1280x720 window's pictures (under 4 MB) stay with the C library, and so
// does what SDL makes and frees within a frame's copy (FrameTemporaries).
constexpr size_t kHugeFrom = size_t{16} << 20;
constexpr size_t kHugePage = size_t{2} << 20;
// Freed blocks kept mapped, up to this much, for the next ones: a fresh block is zeroed by the
// kernel page by page, which here took longer than the copies into it (a scene switch at
// 3840x2160 frees and makes a few such blocks for each background, and its decoders warm one
// for each texture).
constexpr size_t kKept = size_t{384} << 20;

struct Block {
  void* p;
  size_t length;
};
std::mutex mutex;
std::vector<Block> mapped;  // in use
std::vector<Block> kept;    // freed, the oldest first
size_t keptLength = 0;
std::atomic<bool> installed = false;  // whether SDL allocates through these

size_t MappedLength(void* p) {
  std::lock_guard lock(mutex);
  const auto it = std::find_if(mapped.begin(), mapped.end(), [&](auto& m) { return m.p == p; });
  return it == mapped.end() ? 0 : it->length;
}

bool Mine(size_t size) {
  return size >= kHugeFrom && !FrameTemporaries::Active();
}

// The smallest kept block that holds it, cut to its length, else a fresh mapping, zeroed,
// aligned to a huge page so that every 2 MB of it can be one. `zeroed`: whether it is.
void* Map(size_t size, bool& zeroed) {
  const size_t length = (size + kHugePage - 1) / kHugePage * kHugePage;
  {
    std::unique_lock lock(mutex);
    auto fit = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it)
      if (it->length >= length && (fit == kept.end() || it->length < fit->length)) fit = it;
    if (fit != kept.end()) {
      const Block b = *fit;
      kept.erase(fit);
      keptLength -= b.length;
      mapped.push_back({b.p, length});
      lock.unlock();
      if (b.length > length) munmap(static_cast<char*>(b.p) + length, b.length - length);
      zeroed = false;
      return b.p;
    }
  }
  void* raw =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(raw, aligned - start);
  if (const uintptr_t end = start + length + kHugePage; end > aligned + length)
    munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  void* p = reinterpret_cast<void*>(aligned);
  madvise(p, length, MADV_HUGEPAGE);
  std::lock_guard lock(mutex);
  mapped.push_back({p, length});
  zeroed = true;
  return p;
}

}  // namespace

namespace big_blocks {

void* Malloc(size_t size) {
  bool zeroed;
  return Mine(size) ? Map(size, zeroed) : std::malloc(size);
}

void* Calloc(size_t count, size_t size) {
  if (size && count > SIZE_MAX / size) return nullptr;
  if (!Mine(count * size)) return std::calloc(count, size);
  bool zeroed;
  void* p = Map(count * size, zeroed);
  if (p && !zeroed) std::memset(p, 0, count * size);
  return p;
}

void* Realloc(void* p, size_t size) {
  if (!p) return Malloc(size);
  const size_t length = MappedLength(p);
  if (!length && !Mine(size)) return std::realloc(p, size);
  if (length >= size) return p;
  const size_t old = length ? length : malloc_usable_size(p);
  void* q = Malloc(size);
  if (!q) return nullptr;
  std::memcpy(q, p, std::min(old, size));
  Free(p);
  return q;
}

void Free(void* p) {
  if (!p) return;
  std::vector<Block> gone;
  {
    std::lock_guard lock(mutex);
    const auto it = std::find_if(mapped.begin(), mapped.end(), [&](auto& m) { return m.p == p; });
    if (it == mapped.end()) {
      std::free(p);
      return;
    }
    kept.push_back(*it);
    keptLength += it->length;
    mapped.erase(it);
    while (keptLength > kKept) {
      gone.push_back(kept.front());
      keptLength -= kept.front().length;
      kept.erase(kept.begin());
    }
  }
  for (const Block& b : gone) munmap(b.p, b.length);
}

void Warm(size_t size) {
  if (!installed || !Mine(size)) return;
  bool zeroed;
  auto* p = static_cast<volatile char*>(Map(size, zeroed));
  if (!p) return;
  // One write a page faults it in; the kernel zeroes it here rather than on the window's thread.
  if (zeroed)
    for (size_t at = 0; at < size; at += 4096) p[at] = 0;
  Free(const_cast<char*>(p));
}

}  // namespace big_blocks

void BigBlocksOnHugePages() {
  installed = true;
  SDL_SetMemoryFunctions(&big_blocks::Malloc, &big_blocks::Calloc, &big_blocks::Realloc,
                         &big_blocks::Free);
}

#else

namespace big_blocks {
void* Malloc(size_t size) {
  return std::malloc(size);
}
void* Calloc(size_t count, size_t size) {
  return std::calloc(count, size);
}
void* Realloc(void* p, size_t size) {
  return std::realloc(p, size);
}
void Free(void* p) {
  std::free(p);
}
void Warm(size_t) {}
}  // namespace big_blocks

void BigBlocksOnHugePages() {}

#endif

}  // namespace engine
