// Build-time tool: renders one SVG sprite to PNGs at half, once and twice the SVG's own size, so
// the game decodes the smallest PNG at or above the size it draws instead of rasterizing the SVG.
//   rasterize [--web] IN.svg OUTDIR [PNGQUANT]
// writes OUTDIR/NAME.png, OUTDIR/NAME@0.5x.png, OUTDIR/NAME@2x.png (with --web only
// OUTDIR/NAME@0.75x.png, the size the browser's canvas draws). With PNGQUANT (the program),
// the twice-size picture, four times the pixels and needed only by the biggest screens, is
// quantized to 256 colours: about a third of the bytes, and a cartoon loses nothing a child sees.
// The rasterizer is SDL2_image's (nanosvg). The PNGs are written with libpng without row filters:
// these flat-coloured pictures compress as well unfiltered and decode about three times faster
// than with libpng's adaptive filters. An opaque picture is written without its alpha channel, as
// a palette when it has 256 colours or fewer: less to inflate at every scene switch.
#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "gradient_units.h"
#include "platform/sdl/picture_scales.h"

namespace {

bool Opaque(const SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x)
      if (row[4 * x + 3] != 255) return false;
  }
  return true;
}

// The picture's colours as palette indices, or empty when it has more than 256.
std::vector<png_color> Palette(const SDL_Surface* s, std::vector<Uint8>& indices) {
  std::vector<png_color> colours;
  std::unordered_map<Uint32, Uint8> index;
  indices.resize(size_t(s->w) * size_t(s->h));
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      const Uint8* p = row + 4 * x;
      const Uint32 key = Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16;
      auto [it, added] = index.try_emplace(key, Uint8(colours.size()));
      if (added) {
        if (colours.size() == 256) return {};
        colours.push_back({p[0], p[1], p[2]});
      }
      indices[size_t(y) * size_t(s->w) + size_t(x)] = it->second;
    }
  }
  return colours;
}

// The libpng part on its own: nothing here changes after setjmp, so a longjmp clobbers nothing.
bool WriteRows(FILE* out, const SDL_Surface* rgba, int type, const std::vector<png_color>& palette,
               const std::vector<Uint8>& indices) {
  std::vector<Uint8> row(size_t(rgba->w) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rgba->w), static_cast<png_uint_32>(rgba->h), 8,
               type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* src = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    if (type == PNG_COLOR_TYPE_PALETTE) {
      png_write_row(png, indices.data() + size_t(y) * size_t(rgba->w));
    } else if (type == PNG_COLOR_TYPE_RGB) {
      for (int x = 0; x < rgba->w; ++x)
        for (int c = 0; c < 3; ++c) row[size_t(3 * x + c)] = src[4 * x + c];
      png_write_row(png, row.data());
    } else {
      png_write_row(png, src);
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WritePng(SDL_Surface* rgba, const std::string& file) {
  const bool opaque = Opaque(rgba);
  std::vector<Uint8> indices;
  const std::vector<png_color> palette = opaque ? Palette(rgba, indices) : std::vector<png_color>{};
  const int type = !palette.empty() ? PNG_COLOR_TYPE_PALETTE
                   : opaque         ? PNG_COLOR_TYPE_RGB
                                    : PNG_COLOR_TYPE_RGB_ALPHA;
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  const bool ok = WriteRows(out, rgba, type, palette, indices);
  return std::fclose(out) == 0 && ok;
}

// Rasterizes `svg` at `w` x `h` and writes it to `out`; written beside the target and renamed, so
// an interrupted build leaves no half picture.
bool Render(const std::string& svg, int w, int h, const std::string& out) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
  SDL_Surface* loaded = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!loaded) {
    std::fprintf(stderr, "rasterize: %s: %s\n", out.c_str(), IMG_GetError());
    return false;
  }
  // Bytes R, G, B, A in memory, as PNG stores them.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  const std::string part = out + ".part";
  const bool ok = rgba && WritePng(rgba, part) && std::rename(part.c_str(), out.c_str()) == 0;
  SDL_FreeSurface(rgba);
  if (!ok) {
    std::remove(part.c_str());
    std::fprintf(stderr, "rasterize: cannot write %s\n", out.c_str());
  }
  return ok;
}

// pngquant in place; it declines (98, 99) when that would be larger or worse, which is fine.
bool Quantize(const std::string& pngquant, const std::string& file) {
  const std::string command =
      "'" + pngquant + "' --force --skip-if-larger --speed 3 --ext .png '" + file + "'";
  const int status = std::system(command.c_str());
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 0 || code == 98 || code == 99) return true;
  std::fprintf(stderr, "rasterize: %s failed on %s (%d)\n", pngquant.c_str(), file.c_str(), code);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // --web: only the browser's size (tools/web/build.sh quantizes it itself).
  const bool web = argc > 1 && std::string(argv[1]) == "--web";
  if (web) --argc, ++argv;
  if (argc != 3 && argc != 4) {
    std::fputs("usage: rasterize [--web] IN.svg OUTDIR [PNGQUANT]\n", stderr);
    return 2;
  }
  const std::string in = argv[1], dir = argv[2];
  std::ifstream file(in, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (!file) {
    std::fprintf(stderr, "rasterize: cannot read %s\n", in.c_str());
    return 1;
  }
  const std::string svg = rasterize::GradientFractionsAsPercent(text.str());

  // The design size, from the SVG as the game reads it.
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
  SDL_Surface* native = rw ? IMG_LoadSVG_RW(rw) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!native) {
    std::fprintf(stderr, "rasterize: %s: %s\n", in.c_str(), IMG_GetError());
    return 1;
  }
  const int w = native->w, h = native->h;
  SDL_FreeSurface(native);

  std::string name = in.substr(in.find_last_of('/') + 1);
  name = name.substr(0, name.rfind('.'));
  const std::vector<engine::PictureScale> scales =
      web ? std::vector{engine::kWebPictureScale}
          : std::vector(std::begin(engine::kPictureScales), std::end(engine::kPictureScales));
  for (const engine::PictureScale& s : scales) {
    const int sw = engine::ScaledSize(w, s.factor), sh = engine::ScaledSize(h, s.factor);
    const std::string out = dir + "/" + engine::PictureFile(name, s);
    if (!Render(svg, sw, sh, out)) return 1;
    if (argc == 4 && s.factor > 1 && !Quantize(argv[3], out)) return 1;
  }
  return 0;
}
