// How the window's process holds on to memory it has freed.
#pragma once

namespace engine {

// Big blocks (decoded pictures, the surfaces they are shrunk through) go back to the system when
// they are freed. glibc would otherwise raise its mmap threshold after the first such free and
// carve later ones from the heap, whose freed middle it cannot return: some 10 MB a launch.
// The picture decoding threads share the one heap, too: each would otherwise get an arena of
// its own, which keeps what was freed in it.
void ReturnBigBlocksWhenFreed();

}  // namespace engine
