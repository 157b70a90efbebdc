// A big picture made smaller a band of rows per thread: at 3840x2160 a background is decoded from
// the 5120x2880 set, and its shrinking on one thread (20-26 ms) came after all its bands.
#pragma once

#include <SDL.h>

#include <functional>

namespace engine {

class DecodePool;

// `s` made `w` x `h` with a bilinear filter, its rows shared with the pool's threads, this one
// among them; each row is the same however many threads make it. A picture shrunk to less than
// half, or small, or not of 32 bits a pixel is left to ShrunkTo (pictures.h). Consumes `s`.
SDL_Surface* ShrunkInBands(DecodePool& pool, SDL_Surface* s, int w, int h);
// The same on this thread alone.
SDL_Surface* ShrunkInBands(SDL_Surface* s, int w, int h);
// Whether ShrunkInBands shares the making of a `fromW` x `fromH` picture `w` x `h` (smaller).
bool ShrinksInBands(int fromW, int fromH, int w, int h);
// Row `y` of a picture, 32 bits a pixel: where it lies, or made in `scratch` (room for a row).
using PictureRows = std::function<const Uint32*(int y, Uint32* scratch)>;
// A `fromW` x `fromH` picture given by its rows (asked for from any thread, each about twice at
// most) made as ShrunkInBands makes it, in `format`; on `pool`'s threads when not null.
SDL_Surface* ShrunkRows(DecodePool* pool, const PictureRows& rows, int fromW, int fromH,
                        Uint32 format, int w, int h);

// Row `y` of a palette picture: its entries' numbers, a byte a pixel.
using PaletteRows = std::function<const Uint8*(int y)>;
// A `fromW` x `fromH` palette picture given by its rows and its 256 entries (each the 4 bytes a
// pixel of `format` holds) made as ShrunkRows makes the picture of its colours, pixel for pixel:
// the flat parts of a background are neither turned into colours first nor mixed.
SDL_Surface* ShrunkPaletteRows(DecodePool* pool, const PaletteRows& rows, const Uint8 (*palette)[4],
                               int fromW, int fromH, Uint32 format, int w, int h);

}  // namespace engine
