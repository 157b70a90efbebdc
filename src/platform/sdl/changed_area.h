// Geometry of drawing only what changed: the pixels a copy may paint, and a few rectangles
// gathered from many small ones.
#pragma once

#include <SDL.h>

#include <cstdint>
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

// Merges the pairs of rectangles whose bounding box holds at most `slack` pixels more than the
// two do (a pass over the drawing list costs more than a strip of pixels), cheapest first, then
// the cheapest pairs until at most `most` are left.
void MergeRects(std::vector<SDL_Rect>& rects, size_t most, int64_t slack);

// Cuts from each rectangle what the ones before it hold, so that no pixel is painted twice; where
// a cut would go through one of `whole` (a copy painted whole or not at all), that overlap stays.
void SplitOverlaps(std::vector<SDL_Rect>& rects, const std::vector<SDL_Rect>& whole);

}  // namespace engine
