// A big picture made smaller a band of rows per thread: at 3840x2160 a background is decoded from
// the 5120x2880 set, and its shrinking on one thread (20-26 ms) came after all its bands.
#pragma once

#include <SDL.h>

namespace engine {

class DecodePool;

// `s` made `w` x `h` with a bilinear filter, its rows shared with the pool's threads, this one
// among them; each row is the same however many threads make it. A picture shrunk to less than
// half, or small, or not of 32 bits a pixel is left to ShrunkTo (pictures.h). Consumes `s`.
SDL_Surface* ShrunkInBands(DecodePool& pool, SDL_Surface* s, int w, int h);
// The same on this thread alone.
SDL_Surface* ShrunkInBands(SDL_Surface* s, int w, int h);

}  // namespace engine
