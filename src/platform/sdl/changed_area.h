// Geometry of drawing only what changed: the pixels a copy may paint, and a few rectangles
// gathered from many small ones.
#pragma once

#include <SDL.h>

#include <vector>

namespace engine {

// Whether SDL draws a copy at this angle (degrees) turned, not straight.
inline bool Turned(double angle) {
  return int(angle / 360) != angle / 360;
}

// Every pixel SDL may paint copying to `dst` at `angle` about its centre, with a pixel to spare
// for its rounding; `wholePixels`: the place and size truncated first, as its software renderer
// does (a GPU covers the pixels whose centres the exact rectangle holds).
SDL_Rect PaintedBounds(const SDL_FRect& dst, double angle, bool wholePixels = true);

// Merges the rectangles that overlap or nearly touch, then the pairs that add the least area
// until at most `most` are left.
void MergeRects(std::vector<SDL_Rect>& rects, size_t most);

}  // namespace engine
