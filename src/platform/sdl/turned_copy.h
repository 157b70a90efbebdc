// A picture copied turned (and maybe scaled) straight onto a software canvas in one pass. SDL's
// software renderer turns a copy by making two pictures of its own every time (the copy at its
// drawn size, then turned) and blending the second: three passes and two allocations, for a
// clap's hands at 3840x2160 some 3.5 ms each a frame, for a small confetti piece mostly the
// allocations.
#pragma once

#include <SDL.h>

namespace engine {

struct Pixels {
  const Uint32* row0;  // 32-bit ARGB
  int pitch;           // in pixels
  int w, h;
  SDL_Rect ink{0, 0, w, h};  // every pixel outside is clear: not looked at
};

// The smallest rectangle holding every pixel whose alpha is not zero; empty when none is.
SDL_Rect InkBounds(const Pixels& picture);

// Every pixel CopyTurned may paint copying `picture` to `dst` at `angle`: where its ink goes, a
// pixel or two to spare for the rounding (a confetti piece's strip, not its whole square).
SDL_Rect InkedBounds(const Pixels& picture, const SDL_FRect& dst, double angle);

// Copies `picture` as SDL copies a texture to `dst` (its place and size truncated to whole
// pixels) turned `angle` degrees clockwise about its centre: nearest pixel, blended, tinted by
// `tint` (colour and alpha), painting only inside `clip`. Each pixel depends on its place alone,
// so a copy painted in parts leaves the pixels of one painted whole. False, painting nothing,
// when `canvas` is not 32-bit XRGB.
bool CopyTurned(const Pixels& picture, SDL_Surface& canvas, const SDL_FRect& dst, double angle,
                SDL_Color tint, const SDL_Rect& clip);

}  // namespace engine
