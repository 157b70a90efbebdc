#include "platform/sdl/png_rows.h"

#ifndef __EMSCRIPTEN__
#include <png.h>

#include <cstring>
#include <utility>
#endif

namespace engine {

#ifndef __EMSCRIPTEN__  // the browser decodes: png_rows_web.cpp

namespace {
png_structp Png(void* p) {
  return static_cast<png_structp>(p);
}
png_infop Info(void* p) {
  return static_cast<png_infop>(p);
}
}  // namespace

PngRows::PngRows(const std::string& file) {
  if (!Open(&file)) {
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    done_ = true;
  }
}

PngRows::PngRows(std::vector<Uint8> bytes) : bytes_(std::move(bytes)) {
  if (!Open(nullptr)) {
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    done_ = true;
  }
}

// Here the decoder gives the file's own size; the caller makes it smaller, on its thread.
PngRows::PngRows(const std::string& file, int, int) : PngRows(file) {}

PngRows::~PngRows() {
  png_structp png = Png(png_);
  png_infop info = Info(info_);
  if (png) png_destroy_read_struct(&png, &info, nullptr);
  if (file_) std::fclose(file_);
  SDL_FreeSurface(surface_);
}

// `file`: null to read bytes_.
bool PngRows::Open(const std::string* file) {
  if (file && !(file_ = std::fopen(file->c_str(), "rb"))) return false;
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png_) return false;
  info_ = png_create_info_struct(Png(png_));
  if (!info_ || setjmp(png_jmpbuf(Png(png_)))) return false;
  png_structp png = Png(png_);
  png_infop info = Info(info_);
  if (file_)
    png_init_io(png, file_);
  else
    png_set_read_fn(png, this, [](png_structp p, png_bytep out, size_t n) {
      auto* self = static_cast<PngRows*>(png_get_io_ptr(p));
      if (n > self->bytes_.size() - self->read_) png_error(p, "cut short");
      std::memcpy(out, self->bytes_.data() + self->read_, n);
      self->read_ += n;
    });
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  const bool keyed = png_get_valid(png, info, PNG_INFO_tRNS);
  // Opaque pictures say so in their format, so that they are copied rather than blended.
  bool opaque = !(type & PNG_COLOR_MASK_ALPHA) && !keyed;
  raw_ = -1;
  if (png_get_bit_depth(png, info) == 8 &&
      png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
      ((type == PNG_COLOR_TYPE_RGB && !keyed) || type == PNG_COLOR_TYPE_RGB_ALPHA ||
       type == PNG_COLOR_TYPE_PALETTE))
    raw_ = type;
  if (raw_ == PNG_COLOR_TYPE_PALETTE) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (keyed) png_get_tRNS(png, info, &alpha, &alphas, nullptr);
    for (int i = 0; i < count && i < 256; ++i) {
      const Uint8 a = i < alphas ? alpha[i] : 255;
      palette_[i][0] = colours[i].blue, palette_[i][1] = colours[i].green;
      palette_[i][2] = colours[i].red, palette_[i][3] = a;
    }
    opaque = alphas == 0;
  }
  if (raw_ < 0) {
    // Whatever else the file holds, 8-bit B, G, R, A (or 255) come out: the order of the
    // window's own pixels on a little-endian machine, so that drawing converts nothing.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    passes_ = png_set_interlace_handling(png);
  }
  png_read_update_info(png, info);
  if (raw_ == PNG_COLOR_TYPE_RGB || raw_ == PNG_COLOR_TYPE_PALETTE)
    rawRow_.resize(png_get_rowbytes(png, info));
  width_ = int(png_get_image_width(png, info));
  height_ = int(png_get_image_height(png, info));
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, DecodedFormat(opaque));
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
    if (raw_ < 0)
      png_read_row(Png(png_), line, nullptr);
    else
      ReadRaw(line);
    ++row_;
    // Checked every few rows: reading the counter costs more than a row of a small picture.
    if (row_ % 16 == 0 && row_ < rows && SDL_GetPerformanceCounter() > until) return false;
  }
  png_read_end(Png(png_), nullptr);
  return true;
}

void PngRows::ReadRaw(Uint8* line) {
  if (raw_ == PNG_COLOR_TYPE_RGB_ALPHA) {
    png_read_row(Png(png_), line, nullptr);
    ToWindowRow(raw_, palette_, line, line, width_);
    return;
  }
  png_read_row(Png(png_), rawRow_.data(), nullptr);
  ToWindowRow(raw_, palette_, rawRow_.data(), line, width_);
}

// Word by word, so that the compiler turns the loops into vector shuffles. On x86-64 also made
// for SSSE3 and picked as the program starts: SSE2 has no byte shuffle, and an RGB picture's rows
// took 4 times as long without one (a 2560x1440 background's 6 ms against 1.5).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target_clones("default", "ssse3")))
#endif
void ToWindowRow(int type, const Uint8 (*palette)[4], const Uint8* in, Uint8* line, int w) {
  constexpr bool kLittle = SDL_BYTEORDER == SDL_LIL_ENDIAN;
  if (type == PNG_COLOR_TYPE_RGB_ALPHA) {
    for (int x = 0; x < w; ++x) {
      Uint32 p;
      std::memcpy(&p, in + 4 * x, 4);
      // R and B trade places: the first and third bytes.
      p = kLittle ? (p & 0xff00ff00u) | (p >> 16 & 0xffu) | (p & 0xffu) << 16
                  : (p & 0x00ff00ffu) | (p >> 16 & 0xff00u) | (p & 0xff00u) << 16;
      std::memcpy(line + 4 * x, &p, 4);
    }
    return;
  }
  if (type == PNG_COLOR_TYPE_PALETTE) {
    for (int x = 0; x < w; ++x) std::memcpy(line + 4 * x, palette[in[x]], 4);
    return;
  }
  for (int x = 0; x < w; ++x) {
    const Uint32 r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
    const Uint32 p =
        kLittle ? b | g << 8 | r << 16 | 0xff000000u : b << 24 | g << 16 | r << 8 | 0xffu;
    std::memcpy(line + 4 * x, &p, 4);
  }
}

#endif

SDL_Surface* PngRows::Take() {
  if (!done_) return nullptr;
  SDL_Surface* s = surface_;
  surface_ = nullptr;
  return s;
}

}  // namespace engine
