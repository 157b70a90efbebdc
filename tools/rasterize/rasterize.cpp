// Build-time tool: renders one SVG sprite to a PNG at the SVG's own size, so the game decodes a
// PNG at run time instead of rasterizing the SVG.
//   rasterize IN.svg OUT.png
// The rasterizer is SDL2_image's, the one the game falls back to, so both give the same pixels.
// The PNG is written with libpng without row filters: these flat-coloured pictures compress as
// well unfiltered, and they decode about three times faster than with libpng's adaptive filters
// (what IMG_SavePNG writes).
#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <cstdio>
#include <string>

namespace {

bool WritePng(SDL_Surface* rgba, const std::string& file) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, out);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgba->w), static_cast<png_uint_32>(rgba->h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < rgba->h; ++y)
      png_write_row(png, static_cast<png_const_bytep>(rgba->pixels) + y * rgba->pitch);
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: rasterize IN.svg OUT.png\n", stderr);
    return 2;
  }
  SDL_Surface* loaded = IMG_Load(argv[1]);
  if (!loaded) {
    std::fprintf(stderr, "rasterize: %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  // Bytes R, G, B, A in memory, as PNG stores them.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  // Written beside the target and renamed, so an interrupted build leaves no half picture.
  const std::string out = argv[2], part = out + ".part";
  const bool ok = rgba && WritePng(rgba, part) && std::rename(part.c_str(), out.c_str()) == 0;
  SDL_FreeSurface(rgba);
  if (!ok) {
    std::remove(part.c_str());
    std::fprintf(stderr, "rasterize: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
