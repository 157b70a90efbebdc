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

// Only the biggest: a 1280x720 window's pictures (under 4 MB) stay with the C library.
constexpr size_t kHugeFrom = size_t{16} << 20;
constexpr size_t kHugePage = size_t{2} << 20;
// Freed blocks kept mapped, up to this much, for the next ones: a fresh block is zeroed by the
// kernel page by page, which here took longer than the copies into it (a scene switch at
// 3840x2160 frees and makes a few such blocks for each background, and its decoders warm one
// for each texture).
constexpr size_t kKept = size_t{384} << 20;

// Smaller blocks are mapped only when a decoder warms one for its picture's texture: the next
// allocation of about that size takes it, and freed it goes back at once. At 3840x2160 the
// title's texture (11 MB) was zeroed page by page in the launch's first frame. A 1280x720
// window's pictures (7 MB at most) stay with the C library: readied ahead, a room's would all be
// held at once while they decode (its peak 13 MB higher).
constexpr size_t kWarmFrom = size_t{8} << 20;
constexpr size_t kPage = 4096;
// Faulted in this much at a time by one of a picture's decoders.
constexpr size_t kPart = size_t{4} << 20;
// What an allocation may leave unused of a warmed block: SDL's alignment of a texture's pixels
// against the decoder's page more.
constexpr size_t kWarmSlack = 3 * kPage;
// Warmed and not taken (a picture dropped before its texture was made), the oldest go.
constexpr size_t kWarmedAtMost = size_t{32} << 20;

struct Block {
  void* p;
  size_t length;
};
std::mutex mutex;
std::vector<Block> mapped;  // in use
std::vector<Block> kept;    // freed, the oldest first
size_t keptLength = 0;
struct Warmed {
  Block block;
  uint64_t ticket;  // of the picture it was readied for
};
std::vector<Warmed> warmed;  // smaller ones faulted in by a decoder, the oldest first
size_t warmedLength = 0;
std::atomic<uint64_t> tickets = 0;
std::atomic<bool> installed = false;  // whether SDL allocates through these

// What SDL makes and frees within one scaled copy (FrameTemporaries), from where the C library
// would map a block itself: mappings of their own, kept for the next frame's copies. Raising the
// C library's mmap threshold for them instead raised it for the decoding threads too, whose
// pictures then stayed in the heap once freed (at 3840x2160 it grew to 50-80 MB, not 10).
constexpr size_t kTemporaryFrom = 128 * 1024;
constexpr size_t kTemporariesKept = size_t{16} << 20;
std::vector<Block> temporaries;      // in use
std::vector<Block> keptTemporaries;  // freed, the oldest first
size_t keptTemporariesLength = 0;

std::vector<Block>::iterator Find(std::vector<Block>& blocks, const void* p) {
  return std::find_if(blocks.begin(), blocks.end(), [&](auto& m) { return m.p == p; });
}

size_t MappedLength(const void* p) {
  std::lock_guard lock(mutex);
  if (const auto it = Find(mapped, p); it != mapped.end()) return it->length;
  const auto it = Find(temporaries, p);
  return it == temporaries.end() ? 0 : it->length;
}

bool Mine(size_t size) {
  return size >= kHugeFrom && !FrameTemporaries::Active();
}

bool Temporary(size_t size) {
  return size >= kTemporaryFrom && FrameTemporaries::Active();
}

// The smallest kept temporary block that holds it with little to spare, else a fresh mapping.
// `zeroed`: whether it is.
void* MapTemporary(size_t size, bool& zeroed) {
  const size_t length = (size + kPage - 1) / kPage * kPage;
  std::vector<Block> outgrown;
  {
    std::lock_guard lock(mutex);
    auto fit = keptTemporaries.end();
    for (auto it = keptTemporaries.begin(); it != keptTemporaries.end(); ++it)
      if (it->length >= length && it->length <= 2 * length &&
          (fit == keptTemporaries.end() || it->length < fit->length))
        fit = it;
    if (fit != keptTemporaries.end()) {
      temporaries.push_back(*fit);
      keptTemporariesLength -= fit->length;
      keptTemporaries.erase(fit);
      zeroed = false;
      return temporaries.back().p;
    }
    // Those smaller were outgrown (a picture growing in is copied a little larger every frame).
    std::erase_if(keptTemporaries, [&](const Block& b) {
      if (b.length >= length) return false;
      keptTemporariesLength -= b.length;
      outgrown.push_back(b);
      return true;
    });
  }
  for (const Block& b : outgrown) munmap(b.p, b.length);
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  std::lock_guard lock(mutex);
  temporaries.push_back({p, length});
  zeroed = true;
  return p;
}

bool MayBeWarmed(size_t size) {
  return size >= kWarmFrom && size < kHugeFrom && !FrameTemporaries::Active();
}

// The warmed block that fits `size` most closely, now in use; null when none does.
void* TakeWarmed(size_t size) {
  if (!MayBeWarmed(size)) return nullptr;
  std::lock_guard lock(mutex);
  auto fit = warmed.end();
  for (auto it = warmed.begin(); it != warmed.end(); ++it)
    if (it->block.length >= size && it->block.length - size <= kWarmSlack &&
        (fit == warmed.end() || it->block.length < fit->block.length))
      fit = it;
  if (fit == warmed.end()) return nullptr;
  const Block b = fit->block;
  warmed.erase(fit);
  warmedLength -= b.length;
  mapped.push_back(b);
  return b.p;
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
  if (Temporary(size)) return MapTemporary(size, zeroed);
  if (Mine(size)) return Map(size, zeroed);
  void* p = TakeWarmed(size);
  return p ? p : std::malloc(size);
}

void* Calloc(size_t count, size_t size) {
  if (size && count > SIZE_MAX / size) return nullptr;
  if (void* p = TakeWarmed(count * size)) return p;  // zero as the kernel gave it
  const bool temporary = Temporary(count * size);
  if (!temporary && !Mine(count * size)) return std::calloc(count, size);
  bool zeroed;
  void* p = temporary ? MapTemporary(count * size, zeroed) : Map(count * size, zeroed);
  if (p && !zeroed) std::memset(p, 0, count * size);
  return p;
}

void* Realloc(void* p, size_t size) {
  if (!p) return Malloc(size);
  const size_t length = MappedLength(p);
  if (!length && !Mine(size) && !Temporary(size)) return std::realloc(p, size);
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
    const auto it = Find(mapped, p);
    if (it == mapped.end()) {
      const auto t = Find(temporaries, p);
      if (t == temporaries.end()) {
        std::free(p);
        return;
      }
      keptTemporaries.push_back(*t);
      keptTemporariesLength += t->length;
      temporaries.erase(t);
      while (keptTemporariesLength > kTemporariesKept) {
        gone.push_back(keptTemporaries.front());
        keptTemporariesLength -= keptTemporaries.front().length;
        keptTemporaries.erase(keptTemporaries.begin());
      }
    } else if (it->length < kHugeFrom) {  // a warmed one goes back at once
      gone.push_back(*it);
    } else {
      kept.push_back(*it);
      keptLength += it->length;
    }
    if (it != mapped.end()) mapped.erase(it);
    while (keptLength > kKept) {
      gone.push_back(kept.front());
      keptLength -= kept.front().length;
      kept.erase(kept.begin());
    }
  }
  for (const Block& b : gone) munmap(b.p, b.length);
}

bool Owns(const void* p) {
  return MappedLength(p) > 0;
}

uint64_t NewTicket() {
  return ++tickets;
}

void Unwarm(uint64_t ticket) {
  Block gone{nullptr, 0};
  {
    std::lock_guard lock(mutex);
    const auto it =
        std::find_if(warmed.begin(), warmed.end(), [&](auto& w) { return w.ticket == ticket; });
    if (it == warmed.end()) return;
    gone = it->block;
    warmedLength -= gone.length;
    warmed.erase(it);
  }
  munmap(gone.p, gone.length);
}

TextureMemory::TextureMemory(size_t size, bool smaller, uint64_t ticket) : ticket_(ticket) {
  if (!installed) return;
  if (Mine(size)) {
    bool zeroed;
    p_ = static_cast<char*>(Map(size, zeroed));
    length_ = p_ && zeroed ? size : 0;  // a kept one is in already
  } else if (smaller && MayBeWarmed(size)) {
    const size_t length = (size + kPage - 1) / kPage * kPage;
    void* fresh = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh != MAP_FAILED) p_ = static_cast<char*>(fresh), length_ = length, smaller_ = true;
  }
  parts_ = (length_ + kPart - 1) / kPart;
}

TextureMemory::~TextureMemory() {
  Finish();
}

int TextureMemory::helpers(int threads) const {
  return int(std::min<size_t>(parts_, size_t(std::max(threads, 1)))) - 1;
}

void TextureMemory::Help() {
  for (size_t part; (part = next_.fetch_add(1)) < parts_;) {
    // One write a page faults it in; the kernel zeroes it here rather than on the window's thread.
    volatile char* const p = p_;
    for (size_t at = part * kPart, end = std::min(length_, at + kPart); at < end; at += kPage)
      p[at] = 0;
    std::lock_guard lock(partsMutex_);
    if (++done_ == parts_) partsDone_.notify_all();
  }
}

void TextureMemory::Finish() {
  if (!p_) return;
  Help();
  {
    std::unique_lock lock(partsMutex_);
    partsDone_.wait(lock, [&] { return done_ == parts_; });
  }
  void* const p = std::exchange(p_, nullptr);
  if (!smaller_) {
    Free(p);  // kept for the texture
    return;
  }
  std::vector<Block> gone;
  {
    std::lock_guard lock(mutex);
    warmed.push_back({{p, length_}, ticket_});
    warmedLength += length_;
    while (warmedLength > kWarmedAtMost) {
      gone.push_back(warmed.front().block);
      warmedLength -= warmed.front().block.length;
      warmed.erase(warmed.begin());
    }
  }
  for (const Block& b : gone) munmap(b.p, b.length);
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
bool Owns(const void*) {
  return false;
}
uint64_t NewTicket() {
  return 0;
}
void Unwarm(uint64_t) {}
// Nothing is mapped here, so nothing is readied.
TextureMemory::TextureMemory(size_t, bool, uint64_t) {}
TextureMemory::~TextureMemory() = default;
int TextureMemory::helpers(int) const {
  return 0;
}
void TextureMemory::Help() {}
void TextureMemory::Finish() {}
}  // namespace big_blocks

void BigBlocksOnHugePages() {}

#endif

}  // namespace engine
