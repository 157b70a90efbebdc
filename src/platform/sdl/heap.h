// How the window's process holds on to memory it has freed.
#pragma once

namespace engine {

// Big blocks (decoded pictures, the surfaces they are shrunk through) go back to the system when
// they are freed. glibc would otherwise raise its mmap threshold after the first such free and
// carve later ones from the heap, whose freed middle it cannot return: some 10 MB a launch.
void ReturnBigBlocksWhenFreed();

}  // namespace engine
