// A picture standing turned (at the scene's angle, not motion's) turned once, as SDL's software
// renderer turns it with its filter: SDL turns it anew in every frame that paints it (the living
// room's crooked painting at 3840x2160: 4.5-9 ms of the room's first frame). Turned on a decoding
// thread right after its decode, a frame only blends the turned picture where SDL would put it.
#pragma once

#include <SDL.h>

namespace engine {

// How a picture stands: SDL's degrees (clockwise) and the size it is drawn at.
struct Standing {
  double angle = 0;
  float w = 0, h = 0;
};

// `picture` (32-bit, at the truncated drawn size) turned as SDL's software renderer turns a copy of
// it to a rectangle of `standing`'s size, before it blends it: only its inked part, 32-bit ARGB,
// and in `at` where that lies from the drawn rectangle's truncated corner. Blended there with
// SDL's blend (and tint), it paints SDL's turned copy's pixels. Null when it cannot be turned.
// SDL's own turn on a renderer of its own, so any thread may call it.
SDL_Surface* TurnedAsSdlTurnsIt(SDL_Surface& picture, const Standing& standing, SDL_Point& at);

}  // namespace engine
