// A fresh block's pages faulted in on threads of their own: the kernel zeroes a page on the
// thread that first writes it, and the window's framebuffer at 3840x2160 (33 MB, shared with the
// display server) held the first frame's first fill some 25 ms.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace engine {

class FreshPages {
 public:
  // Each page of `block` read and written back as it is, on `threads` threads.
  FreshPages(void* block, size_t length, int threads);
  // Waits.
  ~FreshPages();
  FreshPages(const FreshPages&) = delete;
  FreshPages& operator=(const FreshPages&) = delete;

  // Until every page is in; the block may be used from then on.
  void Wait();

 private:
  std::vector<std::thread> threads_;
};

}  // namespace engine
