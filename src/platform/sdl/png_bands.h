// A big picture the build wrote in bands (tools/rasterize: a `baND` chunk gives the rows of a
// band, and each band's rows are compressed on their own in an IDAT chunk of their own), decoded
// by several of the pool's threads at once, a band each, into one picture: one 2560x1440
// background on one thread took 20-30 ms, the longest part of a room's decoding. The build's small
// pictures (one band) are read the same way, on one thread.
#pragma once

#include <SDL.h>

#include <string>

namespace engine {

class DecodePool;

// The picture at `file` with the pixels PngRows makes of it: when in bands, its bands shared with
// the pool's threads, this one among them; else whole, on this thread. Null with `error` said when
// it cannot be decoded.
SDL_Surface* DecodePicture(DecodePool& pool, const std::string& file, std::string& error);
// What a picture is wanted at: the size its file must have, and the size to make it.
struct PictureFit {
  int fileW, fileH, w, h;
};
// The same, made `fit`'s size on the way (`fitted`) when the file is in bands of that size and
// the shrinking is one ShrunkInBands shares (shrink_bands.h); else as it is, `fitted` false.
SDL_Surface* DecodePicture(DecodePool& pool, const std::string& file, const PictureFit* fit,
                           bool& fitted, std::string& error);
// The same when the build wrote it: in bands (`banded`), or its unfiltered rows in one chunk;
// else null with `banded` false (another writer's file, or bands that do not add up).
SDL_Surface* DecodeBands(DecodePool& pool, const std::string& file, bool& banded,
                         std::string& error);
// A surface of 32 bits a pixel whose pixels are not cleared first, for one that is written whole;
// SDL frees it as its own.
SDL_Surface* UnclearedSurface(int w, int h, Uint32 format);

}  // namespace engine
