// A plain colour blended over part of a 32-bit XRGB canvas, with the pixels SDL's software
// renderer makes for a blended SDL_RenderFillRect, eight bytes at a time: SDL's own loop takes a
// pixel at a time, and a menu's veil over a 3840x2160 screen held a frame 30 ms.
#pragma once

#include <SDL.h>

namespace engine {

// Blends `colour` (its alpha the blend's) over `rect` within `clip`; false, painting nothing, when
// `canvas` is not 32-bit XRGB.
bool BlendFill(SDL_Surface& canvas, const SDL_Rect& rect, const SDL_Rect& clip, SDL_Color colour);

}  // namespace engine
