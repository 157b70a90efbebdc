#include "platform/sdl/fresh_pages.h"

#include <algorithm>

namespace engine {
namespace {

constexpr size_t kPage = 4096;

void FaultIn(volatile unsigned char* from, volatile unsigned char* to) {
  // Rewritten as it is: only the write makes the kernel give a shared mapping its page.
  for (volatile unsigned char* p = from; p < to; p += kPage) *p = *p;
}

}  // namespace

FreshPages::FreshPages(void* block, size_t length, int threads) {
  auto* const begin = static_cast<volatile unsigned char*>(block);
  const size_t pages = (length + kPage - 1) / kPage;
  const size_t n = block ? std::clamp<size_t>(size_t(threads), 1, std::max<size_t>(1, pages)) : 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t first = pages * i / n * kPage,
                 last = std::min(length, pages * (i + 1) / n * kPage);
    threads_.emplace_back(FaultIn, begin + first, begin + last);
  }
}

FreshPages::~FreshPages() {
  Wait();
}

void FreshPages::Wait() {
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

}  // namespace engine
