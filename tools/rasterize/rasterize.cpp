// Build-time tool: renders one SVG sprite to PNGs at half, once and twice the SVG's own size, so
// the game decodes the smallest PNG at or above the size it draws instead of rasterizing the SVG.
//   rasterize [--web] IN.svg OUTDIR [PNGQUANT]
// writes OUTDIR/NAME.png, OUTDIR/NAME@0.5x.png, OUTDIR/NAME@2x.png (with --web only
// OUTDIR/NAME@0.75x.png, the size the browser's canvas draws). With PNGQUANT (the program),
// the twice-size picture, four times the pixels and needed only by the biggest screens, is
// quantized to 256 colours: about a third of the bytes, and a cartoon loses nothing a child sees.
// The rasterizer is SDL2_image's (nanosvg). The PNGs are written without row filters: these
// flat-coloured pictures compress as well unfiltered and decode about three times faster than with
// libpng's adaptive filters. An opaque picture is written without its alpha channel, as a palette
// when it has 256 colours or fewer: less to inflate at every scene switch. A big picture's rows
// are compressed in bands of their own (WriteBanded), pngquant's files written again so.
#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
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

// A band of a big picture: about this many pixels, some milliseconds of one thread's decoding.
constexpr int64_t kBandPixels = int64_t{1} << 19;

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

// A picture as a PNG stores its rows (no filter byte), with the colours its file names.
struct Image {
  int w = 0, h = 0, type = 0;  // PNG colour type: RGB, palette or RGBA
  std::vector<Uint8> rows;     // h rows of w pixels
  std::vector<png_color> palette;
  std::vector<Uint8> alphas;  // a palette's tRNS
};

void Put32(std::vector<Uint8>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(Uint8(v >> shift));
}

bool Chunk(FILE* out, const char* type, const std::vector<Uint8>& data) {
  std::vector<Uint8> head;
  Put32(head, uint32_t(data.size()));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(0, head.data() + 4, 4);
  // (Not with no data: given a null buffer, zlib answers with a fresh checksum.)
  if (!data.empty()) crc = crc32(crc, data.data(), uInt(data.size()));
  std::vector<Uint8> tail;
  Put32(tail, uint32_t(crc));
  return std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
         (data.empty() || std::fwrite(data.data(), 1, data.size(), out) == data.size()) &&
         std::fwrite(tail.data(), 1, tail.size(), out) == tail.size();
}

// The PNG written by hand, so that a big picture's rows go in bands, each compressed on its own
// (the deflater's dictionary reset, byte-aligned) into an IDAT chunk of its own, and a `baND`
// chunk says how many rows a band holds: the window decodes the bands on several threads
// (src/platform/sdl/png_bands.h), and any other decoder reads an ordinary PNG.
bool WriteBanded(FILE* out, const Image& im) {
  const int channels = im.type == PNG_COLOR_TYPE_PALETTE ? 1
                       : im.type == PNG_COLOR_TYPE_RGB   ? 3
                                                         : 4;
  const size_t stride = size_t(im.w) * size_t(channels);
  const int bands = int(std::clamp<int64_t>((int64_t{im.w} * im.h + kBandPixels - 1) / kBandPixels,
                                            1, std::max(1, im.h)));
  const int bandRows = (im.h + bands - 1) / bands;
  static const Uint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (std::fwrite(kSignature, 1, 8, out) != 8) return false;
  std::vector<Uint8> header;
  Put32(header, uint32_t(im.w));
  Put32(header, uint32_t(im.h));
  header.insert(header.end(), {8, Uint8(im.type), 0, 0, 0});
  if (!Chunk(out, "IHDR", header)) return false;
  if (!im.palette.empty()) {
    std::vector<Uint8> plte;
    for (const png_color& c : im.palette) plte.insert(plte.end(), {c.red, c.green, c.blue});
    if (!Chunk(out, "PLTE", plte)) return false;
  }
  if (!im.alphas.empty() && !Chunk(out, "tRNS", im.alphas)) return false;
  if (bands > 1) {
    std::vector<Uint8> rows;
    Put32(rows, uint32_t(bandRows));
    if (!Chunk(out, "baND", rows)) return false;
  }
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) return false;
  bool ok = true;
  std::vector<Uint8> raw, packed;
  for (int y0 = 0; ok && y0 < im.h; y0 += bandRows) {
    const int y1 = std::min(im.h, y0 + bandRows);
    raw.clear();
    for (int y = y0; y < y1; ++y) {
      raw.push_back(0);  // filter: none; each row stands alone, so a band can too
      const Uint8* row = im.rows.data() + size_t(y) * stride;
      raw.insert(raw.end(), row, row + stride);
    }
    packed.resize(deflateBound(&z, uLong(raw.size())) + 64);
    z.next_in = raw.data();
    z.avail_in = uInt(raw.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    const int flush = y1 == im.h ? Z_FINISH : Z_FULL_FLUSH;
    const int r = deflate(&z, flush);
    ok = z.avail_in == 0 && (flush == Z_FINISH ? r == Z_STREAM_END : r == Z_OK && z.avail_out > 0);
    packed.resize(packed.size() - z.avail_out);
    ok = ok && Chunk(out, "IDAT", packed);
  }
  deflateEnd(&z);
  return ok && Chunk(out, "IEND", {});
}

bool WriteImage(const Image& im, const std::string& file) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  const bool ok = WriteBanded(out, im);
  return std::fclose(out) == 0 && ok;
}

bool WritePng(SDL_Surface* rgba, const std::string& file) {
  Image im;
  im.w = rgba->w, im.h = rgba->h;
  const bool opaque = Opaque(rgba);
  std::vector<Uint8> indices;
  im.palette = opaque ? Palette(rgba, indices) : std::vector<png_color>{};
  im.type = !im.palette.empty() ? PNG_COLOR_TYPE_PALETTE
            : opaque            ? PNG_COLOR_TYPE_RGB
                                : PNG_COLOR_TYPE_RGB_ALPHA;
  if (im.type == PNG_COLOR_TYPE_PALETTE) {
    im.rows = std::move(indices);
  } else {
    const int channels = opaque ? 3 : 4;
    im.rows.reserve(size_t(im.w) * size_t(im.h) * size_t(channels));
    for (int y = 0; y < im.h; ++y) {
      const auto* src = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
      for (int x = 0; x < im.w; ++x)
        im.rows.insert(im.rows.end(), src + 4 * x, src + 4 * x + channels);
    }
  }
  return WriteImage(im, file);
}

// The palette PNG pngquant wrote, its rows unpacked to a byte a pixel; false when it is not one.
bool ReadPalette(FILE* in, Image& im) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, in);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_packing(png);
  png_read_update_info(png, info);
  im.w = int(png_get_image_width(png, info));
  im.h = int(png_get_image_height(png, info));
  im.type = PNG_COLOR_TYPE_PALETTE;
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  im.palette.assign(colours, colours + count);
  png_bytep alpha = nullptr;
  int alphas = 0;
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &alphas, nullptr);
  im.alphas.assign(alpha, alpha + alphas);
  im.rows.resize(size_t(im.w) * size_t(im.h));
  for (int y = 0; y < im.h; ++y)
    png_read_row(png, im.rows.data() + size_t(y) * size_t(im.w), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// pngquant's file written again in bands, as the others are.
bool Rewrite(const std::string& file) {
  Image im;
  FILE* in = std::fopen(file.c_str(), "rb");
  const bool read = in && ReadPalette(in, im);
  if (in) std::fclose(in);
  if (!read) return true;  // pngquant declined: the file is still this tool's own
  const std::string part = file + ".part";
  if (WriteImage(im, part) && std::rename(part.c_str(), file.c_str()) == 0) return true;
  std::remove(part.c_str());
  std::fprintf(stderr, "rasterize: cannot write %s\n", file.c_str());
  return false;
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
    if (argc == 4 && s.factor > 1 && !(Quantize(argv[3], out) && Rewrite(out))) return 1;
  }
  return 0;
}
