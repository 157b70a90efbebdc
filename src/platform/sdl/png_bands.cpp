#include "platform/sdl/png_bands.h"

#ifndef __EMSCRIPTEN__  // the browser decodes pictures itself (png_rows_web.cpp)

#include <libdeflate.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/sdl/decode_pool.h"
#include "platform/sdl/png_rows.h"
#include "platform/sdl/shrink_bands.h"

namespace engine {

// SDL's clearing of a 5120x2880 picture held its decoder 45-65 ms (most of it the kernel's first
// touch of each page), before any band could begin.
SDL_Surface* UnclearedSurface(int w, int h, Uint32 format) {
  void* pixels = SDL_SIMDAlloc(size_t(w) * 4 * size_t(h));
  SDL_Surface* s =
      pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, format) : nullptr;
  if (!s) {
    SDL_SIMDFree(pixels);
    return nullptr;
  }
  s->flags = (s->flags & ~Uint32{SDL_PREALLOC}) | SDL_SIMD_ALIGNED;  // freed by SDL as its own
  return s;
}

namespace {

constexpr int kRgb = 2, kPalette = 3, kRgba = 6;  // PNG's colour types

Uint32 Be32(const Uint8* p) {
  return Uint32(p[0]) << 24 | Uint32(p[1]) << 16 | Uint32(p[2]) << 8 | Uint32(p[3]);
}

bool ReadAll(const std::string& file, std::vector<Uint8>& bytes) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  Uint8 block[1 << 16];
  for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
    bytes.insert(bytes.end(), block, block + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// The file's chunks read; its bands decoded apart, each into its own rows of one surface.
class Bands {
 public:
  explicit Bands(std::vector<Uint8> bytes) : bytes_(std::move(bytes)) { Parse(); }
  ~Bands() { SDL_FreeSurface(surface_); }
  Bands(const Bands&) = delete;
  Bands& operator=(const Bands&) = delete;

  // In the bands the build gave it (a `baND` chunk).
  bool banded() const { return readable() && bandRows_ < height_; }
  // Decodable as the bands are: in bands, or unfiltered rows in one IDAT chunk.
  bool readable() const { return format_ != 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  Uint32 format() const { return format_; }
  int count() const { return int(idat_.size()); }
  // Where the bands go: the picture's pixels, or (`raw`) its rows kept as the file holds them, to
  // be made smaller on the way (Row), its own pixels never made. False when out of memory.
  bool Begin(bool raw);
  bool Decode(int band) const;
  SDL_Surface* Take() { return std::exchange(surface_, nullptr); }
  // Row `y` of the rows kept raw, in the window's pixels, made in `scratch`.
  const Uint32* Row(int y, Uint32* scratch) const {
    ToWindowRow(type_, palette_, raw_.get() + size_t(y) * (Stride() + 1) + 1,
                reinterpret_cast<Uint8*>(scratch), width_);
    return scratch;
  }
  // A palette picture's rows kept raw: row `y`'s entries, and the entries' pixels.
  bool palette() const { return type_ == kPalette; }
  const Uint8* Entries(int y) const { return raw_.get() + size_t(y) * (Stride() + 1) + 1; }
  const Uint8 (*colours() const)[4] { return palette_; }
  std::vector<Uint8> Release() { return std::move(bytes_); }

 private:
  struct Span {
    size_t at, size;
  };
  void Parse();
  size_t Stride() const { return size_t(width_) * size_t(channels_); }

  std::vector<Uint8> bytes_;
  std::vector<Span> idat_;
  int width_ = 0, height_ = 0, type_ = 0, bandRows_ = 0, channels_ = 0;
  Uint8 palette_[256][4] = {};
  Uint32 format_ = 0;  // the decoded picture's; 0: not the build's
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<Uint8[]> raw_;
};

void Bands::Parse() {
  static const Uint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const size_t n = bytes_.size();
  if (n < 8 || !std::equal(kSignature, kSignature + 8, bytes_.begin())) return;
  bool keyed = false, ended = false;
  int alphas = 0;
  for (size_t at = 8; !ended && at + 12 <= n;) {
    const size_t size = Be32(&bytes_[at]);
    if (size > n - at - 12) return;  // cut short
    const std::string type(bytes_.begin() + ptrdiff_t(at) + 4, bytes_.begin() + ptrdiff_t(at) + 8);
    const Uint8* data = &bytes_[at + 8];
    if (type == "IHDR" && size >= 13) {
      width_ = int(Be32(data)), height_ = int(Be32(data + 4)), type_ = data[9];
      // 8 bits a sample, not interlaced, deflate and the standard filters only.
      if (data[8] != 8 || data[10] != 0 || data[11] != 0 || data[12] != 0) return;
    } else if (type == "PLTE") {
      for (size_t i = 0; i < size / 3 && i < 256; ++i)
        palette_[i][0] = data[3 * i + 2], palette_[i][1] = data[3 * i + 1],
        palette_[i][2] = data[3 * i], palette_[i][3] = 255;
    } else if (type == "tRNS") {
      keyed = true;
      alphas = int(std::min<size_t>(size, 256));
      for (int i = 0; i < alphas; ++i) palette_[i][3] = data[i];
    } else if (type == "baND" && size == 4) {
      bandRows_ = int(Be32(data));
    } else if (type == "IDAT") {
      idat_.push_back({at + 8, size});
    } else if (type == "IEND") {
      ended = true;
    }
    at += size + 12;
  }
  channels_ = type_ == kPalette ? 1 : type_ == kRgb ? 3 : type_ == kRgba ? 4 : 0;
  if (bandRows_ == 0 && idat_.size() == 1) bandRows_ = height_;  // one band of every row
  if (!ended || channels_ == 0 || (keyed && type_ != kPalette) || bandRows_ <= 0 || width_ <= 0 ||
      height_ <= 0 || idat_.size() != size_t((height_ + bandRows_ - 1) / bandRows_))
    return;
  const bool opaque = type_ == kRgb || (type_ == kPalette && alphas == 0);
  format_ = DecodedFormat(opaque);
}

bool Bands::Begin(bool raw) {
  if (raw)
    raw_ = std::make_unique_for_overwrite<Uint8[]>((Stride() + 1) * size_t(height_));
  else
    surface_ = UnclearedSurface(width_, height_, format_);
  return raw_ || surface_;
}

bool Bands::Decode(int band) const {
  const Span span = idat_[size_t(band)];
  const Uint8* in = &bytes_[span.at];
  size_t size = span.size;
  if (band == 0) {
    // The zlib stream's header, which only the first band holds: deflate, no preset dictionary.
    if (size < 2 || (in[0] & 0x0f) != 8 || (in[1] & 0x20) || (in[0] << 8 | in[1]) % 31)
      return false;
    in += 2, size -= 2;
  }
  const int y0 = band * bandRows_, rows = std::min(height_, (band + 1) * bandRows_) - y0;
  const size_t stride = Stride(), rawSize = (stride + 1) * size_t(rows);
  // The band's deflate data ended with an empty final block: the build ends each band but the
  // last with a full flush, no end to a whole-buffer inflater.
  std::vector<Uint8> packed(in, in + size);
  packed.insert(packed.end(), {0x03, 0x00});
  // Its rows inflated at the end of where their pixels go, when they fit there (palette and RGB),
  // so that a band takes no memory of its own: a band's mapping and unmapping cost every thread.
  auto* pixels =
      surface_ ? static_cast<Uint8*>(surface_->pixels) + ptrdiff_t{y0} * surface_->pitch : nullptr;
  const size_t room = surface_ ? size_t(surface_->pitch) * size_t(rows) : 0;
  std::unique_ptr<Uint8[]> apart;
  if (surface_ && rawSize > room) apart = std::make_unique_for_overwrite<Uint8[]>(rawSize);
  Uint8* raw = raw_    ? raw_.get() + size_t(y0) * (stride + 1)
               : apart ? apart.get()
                       : pixels + (room - rawSize);
  // zlib's inflater took 5-30 ms for a background here, libdeflate's 2: their long runs of one
  // colour are copied a word at a time.
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!inflater) return false;
  const libdeflate_result r =
      libdeflate_deflate_decompress(inflater, packed.data(), packed.size(), raw, rawSize, nullptr);
  libdeflate_free_decompressor(inflater);
  if (r != LIBDEFLATE_SUCCESS) return false;  // a band holds exactly its rows
  std::vector<Uint8> row;  // a row its own pixels would overwrite as they are made (the last few)
  for (int y = 0; y < rows; ++y, raw += stride + 1) {
    // Every row unfiltered, as the build writes them: a filtered one would need the row above,
    // in another band.
    if (raw[0] != 0) return false;
    if (raw_) continue;  // made into pixels as the smaller picture is made
    Uint8* line = pixels + ptrdiff_t{y} * surface_->pitch;
    const Uint8* from = raw + 1;
    if (!apart && from < line + 4 * width_) from = &*row.insert(row.begin(), from, from + stride);
    ToWindowRow(type_, palette_, from, line, width_);
    row.clear();
  }
  return true;
}

// `bytes`: the file's, left as they were when it is not the build's. `fit`: made that size on the
// way when it can be (`fitted`).
SDL_Surface* Banded(DecodePool& pool, const std::string& file, std::vector<Uint8>& bytes,
                    const PictureFit* fit, bool& banded, bool& fitted, std::string& error) {
  Bands bands(std::move(bytes));
  banded = bands.banded();
  fitted = false;
  if (!banded) {
    // A small picture, one band of every row, on this thread; one the build did not write
    // (filtered rows, or its data in several chunks) is left to libpng.
    if (bands.readable() && bands.Begin(false) && bands.Decode(0)) return bands.Take();
    bytes = bands.Release();
    return nullptr;
  }
  // A 5120x2880 picture shrunk for a 3840x2160 window goes from its file's rows to the smaller
  // picture: its own 59 MB of pixels were written, read once and freed.
  const bool shrink = fit && fit->fileW == bands.width() && fit->fileH == bands.height() &&
                      ShrinksInBands(fit->fileW, fit->fileH, fit->w, fit->h);
  if (!bands.Begin(shrink)) {
    error = file + ": out of memory";
    return nullptr;
  }
  // Helpers go ahead of the queue, so that pictures come out in the order asked for.
  if (!pool.Share(bands.count(), [&](int band) { return bands.Decode(band); })) {
    error = file + ": a band cannot be decoded";
    return nullptr;
  }
  if (!shrink) return bands.Take();
  fitted = true;
  SDL_Surface* s = bands.palette()
                       ? ShrunkPaletteRows(
                             &pool, [&](int y) { return bands.Entries(y); }, bands.colours(),
                             bands.width(), bands.height(), bands.format(), fit->w, fit->h)
                       : ShrunkRows(
                             &pool, [&](int y, Uint32* scratch) { return bands.Row(y, scratch); },
                             bands.width(), bands.height(), bands.format(), fit->w, fit->h);
  if (!s) error = file + ": out of memory";
  return s;
}

}  // namespace

SDL_Surface* DecodeBands(DecodePool& pool, const std::string& file, bool& banded,
                         std::string& error) {
  std::vector<Uint8> bytes;
  banded = false;
  if (!ReadAll(file, bytes)) {
    error = file + ": cannot be read";
    return nullptr;
  }
  bool fitted = false;
  return Banded(pool, file, bytes, nullptr, banded, fitted, error);
}

SDL_Surface* DecodePicture(DecodePool& pool, const std::string& file, std::string& error) {
  bool fitted = false;
  return DecodePicture(pool, file, nullptr, fitted, error);
}

SDL_Surface* DecodePicture(DecodePool& pool, const std::string& file, const PictureFit* fit,
                           bool& fitted, std::string& error) {
  // Read once, whichever decodes it: the file may be a pipe (the tests').
  std::vector<Uint8> bytes;
  fitted = false;
  if (!ReadAll(file, bytes)) {
    error = file + ": cannot be read";
    return nullptr;
  }
  bool banded = false;
  if (SDL_Surface* s = Banded(pool, file, bytes, fit, banded, fitted, error); s || banded) return s;
  PngRows rows(std::move(bytes));
  rows.Step(~Uint64{0});
  return rows.Take();
}

}  // namespace engine

#endif
