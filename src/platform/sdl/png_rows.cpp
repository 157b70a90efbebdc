#include "platform/sdl/png_rows.h"

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

namespace engine {

#ifndef __EMSCRIPTEN__  // the browser decodes: png_rows_web.cpp

namespace {
// B, G, R, unused, byte by byte.
constexpr Uint32 kOpaqueBgrx =
    Uint32{SDL_BYTEORDER == SDL_LIL_ENDIAN ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_BGRX8888};
png_structp Png(void* p) {
  return static_cast<png_structp>(p);
}
png_infop Info(void* p) {
  return static_cast<png_infop>(p);
}
}  // namespace

PngRows::PngRows(const std::string& file) {
  if (!Open(file)) {
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    done_ = true;
  }
}

PngRows::~PngRows() {
  png_structp png = Png(png_);
  png_infop info = Info(info_);
  if (png) png_destroy_read_struct(&png, &info, nullptr);
  if (file_) std::fclose(file_);
  SDL_FreeSurface(surface_);
}

bool PngRows::Open(const std::string& file) {
  file_ = std::fopen(file.c_str(), "rb");
  if (!file_) return false;
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png_) return false;
  info_ = png_create_info_struct(Png(png_));
  if (!info_ || setjmp(png_jmpbuf(Png(png_)))) return false;
  png_structp png = Png(png_);
  png_infop info = Info(info_);
  png_init_io(png, file_);
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(png, info);
  // Opaque pictures say so in their format, so that they are copied rather than blended.
  const bool opaque = !(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) &&
                      !png_get_valid(png, info, PNG_INFO_tRNS);
  // Whatever the file holds, 8-bit B, G, R, A (or 255) come out: the order of the window's own
  // pixels on a little-endian machine, so that drawing converts nothing.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  passes_ = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  width_ = int(png_get_image_width(png, info));
  height_ = int(png_get_image_height(png, info));
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32,
                                            opaque ? kOpaqueBgrx : Uint32{SDL_PIXELFORMAT_BGRA32});
  return surface_ != nullptr;
}

bool PngRows::Step(Uint64 until) {
  if (done_) return true;
  if (!Rows(until)) return false;
  done_ = true;
  return true;
}

// True when done; on a decoding error the surface goes and it is done too.
bool PngRows::Rows(Uint64 until) {
  if (setjmp(png_jmpbuf(Png(png_)))) {
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    return true;
  }
  const int rows = passes_ * height_;
  while (row_ < rows) {
    auto* line = static_cast<png_bytep>(surface_->pixels) + (row_ % height_) * surface_->pitch;
    png_read_row(Png(png_), line, nullptr);
    ++row_;
    // Checked every few rows: reading the counter costs more than a row of a small picture.
    if (row_ % 16 == 0 && row_ < rows && SDL_GetPerformanceCounter() > until) return false;
  }
  png_read_end(Png(png_), nullptr);
  return true;
}

#endif

SDL_Surface* PngRows::Take() {
  if (!done_) return nullptr;
  SDL_Surface* s = surface_;
  surface_ = nullptr;
  return s;
}

}  // namespace engine
