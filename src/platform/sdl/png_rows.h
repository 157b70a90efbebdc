// A PNG decoded a few rows at a time with libpng, so that a big picture's decoding can be spread
// over several frames. Checksums are not verified: the files are the build's own, and checking
// them costs a quarter of the decoding. The browser build has the browser decode it, off the main
// thread (png_rows_web.cpp).
#pragma once

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

namespace engine {

class PngRows {
 public:
  explicit PngRows(const std::string& file);
#ifndef __EMSCRIPTEN__
  // The file's bytes, read already.
  explicit PngRows(std::vector<Uint8> bytes);
#endif
  // Made `w` x `h` (0: as it is) by the browser as it decodes it, off the main thread; elsewhere,
  // and where the browser cannot, it comes at the file's own size.
  PngRows(const std::string& file, int w, int h);
  ~PngRows();
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  int width() const {
    return width_;
  }
  int height() const {
    return height_;
  }
  // Decodes rows until all are done or the performance counter passes `until`; true when done
  // (or failed).
  bool Step(Uint64 until);
  // The picture once Step returned true: 32 bits a pixel, with alpha only when the file has any
  // (the browser build: RGBA32); null when the file could not be decoded.
  SDL_Surface* Take();
#ifdef __EMSCRIPTEN__
  // Drawn through WebGL: Step is done once the browser has decoded the picture, and TakeTexture
  // hands the browser's picture to a texture as it is, not copied through the game's memory (a
  // canvas, its rows, a surface, the texture's upload: some 20-30 ms a frame for the hub's
  // pictures). Null when it cannot, or when the picture is not `w` x `h` (0: any size); Take then
  // gives the picture as without it.
  void KeepDecoded() {
    keepDecoded_ = true;
  }
  SDL_Texture* TakeTexture(SDL_Renderer* renderer, int w, int h);
#endif

 private:
  bool Open(const std::string* file);
  bool Rows(Uint64 until);
  // The file's own 8-bit pixels read and turned into B, G, R, A here rather than by libpng's
  // transforms, which took a third of the decoding: RGB, RGBA and palette files, not interlaced.
  void ReadRaw(Uint8* line);

#ifdef __EMSCRIPTEN__
  void Decode();       // here and now, with SDL_image
  bool Fallback();     // the browser would not: Decode
  std::string path_;   // the file, while the browser decodes it
  int w_ = 0, h_ = 0;  // the size the browser makes it (0: the file's)
  int job_ = 0;        // the browser's decoding (0: none)
  bool keepDecoded_ = false;
#endif
  std::FILE* file_ = nullptr;
  void* png_ = nullptr;   // png_structp
  void* info_ = nullptr;  // png_infop
  SDL_Surface* surface_ = nullptr;
  int width_ = 0, height_ = 0, passes_ = 1, row_ = 0;
  bool done_ = false;
#ifndef __EMSCRIPTEN__
  std::vector<Uint8> bytes_;  // the file when read already, and how far libpng has read it
  size_t read_ = 0;
  int raw_ = 0;                 // the colour type read raw (ReadRaw); -1: libpng's transforms
  std::vector<Uint8> rawRow_;   // a row as the file holds it
  Uint8 palette_[256][4] = {};  // B, G, R, A of each palette entry
#endif
};

#ifndef __EMSCRIPTEN__
// A decoded picture's format: B, G, R and unused byte by byte when opaque (so that it is copied
// rather than blended), else B, G, R, A.
inline Uint32 DecodedFormat(bool opaque) {
  return !opaque                           ? Uint32{SDL_PIXELFORMAT_BGRA32}
         : SDL_BYTEORDER == SDL_LIL_ENDIAN ? Uint32{SDL_PIXELFORMAT_XRGB8888}
                                           : Uint32{SDL_PIXELFORMAT_BGRX8888};
}
// One row as an 8-bit RGB, RGBA or palette PNG holds it (PNG's colour type 2, 6 or 3), turned into
// the window's B, G, R, A; `palette`: B, G, R, A of each entry. `in` may be `line`.
void ToWindowRow(int type, const Uint8 (*palette)[4], const Uint8* in, Uint8* line, int w);
#endif

}  // namespace engine
