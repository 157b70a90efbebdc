// How the window's process holds on to memory it has freed.
#pragma once

namespace engine {

// Big blocks (decoded pictures, the surfaces they are shrunk through) go back to the system when
// they are freed. glibc would otherwise raise its mmap threshold after the first such free and
// carve later ones from the heap, whose freed middle it cannot return: some 10 MB a launch.
// The picture decoding threads share the one heap, too: each would otherwise get an arena of
// its own, which keeps what was freed in it.
void ReturnBigBlocksWhenFreed();

// While one lives on a thread, the big blocks SDL allocates there are kept once freed for the next
// ones (big_blocks.h): the pictures SDL's software renderer makes and frees within one scaled
// copy. Each would otherwise be mapped, zeroed by the kernel and unmapped again, every frame (a
// sixth of the window's CPU through a clap). Only around such a copy: a picture kept longer
// belongs in a mapping of its own.
class FrameTemporaries {
 public:
  FrameTemporaries();
  ~FrameTemporaries();
  FrameTemporaries(const FrameTemporaries&) = delete;
  // Whether one lives on this thread.
  static bool Active();
  FrameTemporaries& operator=(const FrameTemporaries&) = delete;
};

}  // namespace engine
