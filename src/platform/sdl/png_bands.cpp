#include "platform/sdl/png_bands.h"

#ifndef __EMSCRIPTEN__  // the browser decodes pictures itself (png_rows_web.cpp)

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/sdl/decode_pool.h"
#include "platform/sdl/png_rows.h"

namespace engine {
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

  bool banded() const { return surface_ != nullptr; }
  int count() const { return int(idat_.size()); }
  bool Decode(int band) const;
  SDL_Surface* Take() { return std::exchange(surface_, nullptr); }
  std::vector<Uint8> Release() { return std::move(bytes_); }

 private:
  struct Span {
    size_t at, size;
  };
  void Parse();

  std::vector<Uint8> bytes_;
  std::vector<Span> idat_;
  int width_ = 0, height_ = 0, type_ = 0, bandRows_ = 0, channels_ = 0;
  Uint8 palette_[256][4] = {};
  SDL_Surface* surface_ = nullptr;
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
  if (!ended || channels_ == 0 || (keyed && type_ != kPalette) || bandRows_ <= 0 || width_ <= 0 ||
      height_ <= 0 || idat_.size() != size_t((height_ + bandRows_ - 1) / bandRows_))
    return;
  const bool opaque = type_ == kRgb || (type_ == kPalette && alphas == 0);
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, DecodedFormat(opaque));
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
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = const_cast<Uint8*>(in);
  z.avail_in = uInt(size);
  const size_t stride = size_t(width_) * size_t(channels_);
  std::vector<Uint8> raw(type_ == kRgba ? 0 : stride);
  const auto read = [&](Uint8* out, size_t n) {
    z.next_out = out;
    z.avail_out = uInt(n);
    while (z.avail_out > 0) {
      const int r = inflate(&z, Z_SYNC_FLUSH);
      if (r != Z_OK && !(r == Z_STREAM_END && z.avail_out == 0)) return false;
    }
    return true;
  };
  bool ok = true;
  const int y1 = std::min(height_, (band + 1) * bandRows_);
  for (int y = band * bandRows_; ok && y < y1; ++y) {
    auto* line = static_cast<Uint8*>(surface_->pixels) + ptrdiff_t{y} * surface_->pitch;
    Uint8 filter = 0xff;
    // Every row unfiltered, as the build writes them: a filtered one would need the row above,
    // in another band.
    ok = read(&filter, 1) && filter == 0 && read(raw.empty() ? line : raw.data(), stride);
    if (ok) ToWindowRow(type_, palette_, raw.empty() ? line : raw.data(), line, width_);
  }
  inflateEnd(&z);
  return ok;
}

// One picture's bands, taken one at a time by whichever threads come.
struct Shared {
  explicit Shared(std::vector<Uint8> bytes) : bands(std::move(bytes)) {}
  void Help() {
    for (int b; (b = next++) < bands.count();) {
      const bool ok = bands.Decode(b);
      {
        std::lock_guard lock(mutex);
        ++done;
        failed = failed || !ok;
      }
      doneSignal.notify_all();
    }
  }
  Bands bands;
  std::atomic<int> next = 0;
  std::mutex mutex;
  std::condition_variable doneSignal;
  int done = 0;
  bool failed = false;
};

}  // namespace

namespace {

// `bytes`: the file's, left as they were when it is not in bands.
SDL_Surface* Banded(DecodePool& pool, const std::string& file, std::vector<Uint8>& bytes,
                    bool& banded, std::string& error) {
  auto shared = std::make_shared<Shared>(std::move(bytes));
  banded = shared->bands.banded();
  if (!banded) {
    bytes = shared->bands.Release();
    return nullptr;
  }
  // Helpers go ahead of the queue, so that pictures come out in the order asked for. One that
  // comes when every band is taken has nothing to do; this thread waits only for bands under way.
  const int helpers = std::min(shared->bands.count(), pool.threads()) - 1;
  for (int i = 0; i < helpers; ++i)
    pool.StartNext([shared](std::string&) -> SDL_Surface* {
      shared->Help();
      return nullptr;
    });
  shared->Help();
  std::unique_lock lock(shared->mutex);
  shared->doneSignal.wait(lock, [&] { return shared->done == shared->bands.count(); });
  if (shared->failed) {
    error = file + ": a band cannot be decoded";
    return nullptr;
  }
  return shared->bands.Take();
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
  return Banded(pool, file, bytes, banded, error);
}

SDL_Surface* DecodePicture(DecodePool& pool, const std::string& file, std::string& error) {
  // Read once, whichever decodes it: the file may be a pipe (the tests').
  std::vector<Uint8> bytes;
  if (!ReadAll(file, bytes)) {
    error = file + ": cannot be read";
    return nullptr;
  }
  bool banded = false;
  if (SDL_Surface* s = Banded(pool, file, bytes, banded, error); banded) return s;
  PngRows rows(std::move(bytes));
  rows.Step(~Uint64{0});
  return rows.Take();
}

}  // namespace engine

#endif
