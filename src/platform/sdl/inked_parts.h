// The parts of a picture that hold any ink: a big picture mostly clear (the clap's confetti, a
// hunt's scenery over its screen) is copied part by part, the clear tiles skipped, since
// blending a clear pixel leaves the one under it as it was.
#pragma once

#include <SDL.h>

#include <vector>

namespace engine {

// Rectangles, in the picture's pixels, covering every pixel whose alpha is not zero, in tiles of
// 64; empty when that is most of the picture anyway, or it has no alpha to look at.
std::vector<SDL_Rect> InkedParts(const SDL_Surface* picture);

}  // namespace engine
