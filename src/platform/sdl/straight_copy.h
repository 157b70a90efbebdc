// A picture with alpha copied straight (at its own size) onto a software canvas, blended by the
// game: SDL's software renderer tests and blends one pixel at a time (and with a tint, a slow
// pixel loop of its own); this goes four at a time, skipping clear ones and copying opaque
// ones. The pixels are those SDL's blend would paint.
#pragma once

#include <SDL.h>

#include "platform/sdl/turned_copy.h"

namespace engine {

// Copies the part `from` of `picture` to `at` on `canvas` (its top left), blended by its alpha
// and tinted by `tint` (colour and alpha), painting only inside `clip`. False, painting nothing,
// when `canvas` is not 32-bit XRGB.
bool CopyStraight(const Pixels& picture, const SDL_Rect& from, SDL_Surface& canvas, SDL_Point at,
                  SDL_Color tint, const SDL_Rect& clip);

}  // namespace engine
