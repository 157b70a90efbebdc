#include "platform/sdl/shrink_bands.h"

#ifndef __EMSCRIPTEN__  // the browser makes its pictures smaller itself

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/sdl/decode_pool.h"
#include "platform/sdl/pictures.h"
#include "platform/sdl/png_bands.h"

namespace engine {
namespace {

// Smaller pictures take less than the threads' hand-over costs.
constexpr double kBandedPixels = 1 << 19;
constexpr int kPieceRows = 64;

// Where each pixel of a line of `to` pixels falls on a line of `from`, pixel centres on pixel
// centres (as SDL's bilinear stretch places them): the pixel at the left or above, and the
// weight of the next one in 256ths; the line's last pixel is all of the next after the one
// before it, so that the next is always there.
struct Tap {
  int at;
  Uint32 next;
};
std::vector<Tap> Taps(int from, int to) {
  std::vector<Tap> taps(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i) {
    // In 65536ths of a source pixel: (i + 0.5) * from / to - 0.5, inside the line.
    const int64_t at =
        std::clamp<int64_t>(((2 * int64_t{i} + 1) * from << 16) / (2 * int64_t{to}) - (1 << 15), 0,
                            int64_t{from - 1} << 16);
    taps[size_t(i)] = {int(at >> 16), Uint32(at >> 8 & 0xff)};
    if (taps[size_t(i)].at == from - 1 && from > 1) taps[size_t(i)] = {from - 2, 256};
  }
  return taps;
}

// Two pixels of 8 bits a channel mixed, `f` 256ths of `b`, two channels a multiplication.
inline Uint32 Mix(Uint32 a, Uint32 b, Uint32 f) {
  const Uint32 g = 256 - f;
  const Uint32 lo =
      ((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f + 0x00800080u) >> 8 & 0x00ff00ffu;
  const Uint32 hi =
      ((a >> 8 & 0x00ff00ffu) * g + (b >> 8 & 0x00ff00ffu) * f + 0x00800080u) & 0xff00ff00u;
  return lo | hi;
}

// Two rows mixed as Mix mixes two pixels, byte by byte, so that the compiler makes it vector
// arithmetic of 16 bits: it was most of the shrinking's time.
const Uint32* MixRows(const Uint32* a, const Uint32* b, Uint32 f, Uint32* out, int n) {
  const auto* pa = reinterpret_cast<const Uint8*>(a);
  const auto* pb = reinterpret_cast<const Uint8*>(b);
  auto* po = reinterpret_cast<Uint8*>(out);
  const Uint16 g = Uint16(256 - f), h = Uint16(f);
  for (size_t i = 0; i < 4 * size_t(n); ++i)
    po[i] = Uint8(Uint16(Uint16(pa[i] * g) + Uint16(pb[i] * h) + 128) >> 8);
  return out;
}

// Each tap's weights of its two pixels' channels, as 16-bit lanes: the first's four, the next's.
std::vector<std::array<Uint16, 8>> Weights(const std::vector<Tap>& taps) {
  std::vector<std::array<Uint16, 8>> weights(taps.size());
  for (size_t i = 0; i < taps.size(); ++i)
    for (int c = 0; c < 4; ++c)
      weights[i][size_t(c)] = Uint16(256 - taps[i].next),
      weights[i][size_t(c) + 4] = Uint16(taps[i].next);
  return weights;
}

// A row mixed across, each pixel as Mix makes it; two pixels a step in vector arithmetic of 16 bits
// where there is (most of the shrinking's time, a pixel at a time).
void MixAcross(const Uint32* row, const std::vector<Tap>& taps,
               const std::vector<std::array<Uint16, 8>>& weights, Uint32* line) {
  const int n = int(taps.size());
  int x = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  const auto pair = [&](int i) {  // a tap's two pixels, weighted
    const __m128i p = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps[size_t(i)].at)), zero);
    return _mm_mullo_epi16(p,
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(&weights[size_t(i)])));
  };
  for (; x + 2 <= n; x += 2) {
    const __m128i p = pair(x), q = pair(x + 1);
    const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(p, q), _mm_unpackhi_epi64(p, q));
    const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(line + x), _mm_packus_epi16(mixed, zero));
  }
#endif
  for (; x < n; ++x) {
    const Tap u = taps[size_t(x)];
    line[x] = Mix(row[u.at], row[u.at + 1], u.next);
  }
}

struct Shrink {
  const PictureRows& rows;
  int fromW, fromH;
  SDL_Surface* to;
  std::vector<Tap> across, down;
  std::vector<std::array<Uint16, 8>> acrossWeights = Weights(across);

  // The rows of one piece: each mixed down from the two source rows about it, then across. The
  // source rows come in order, each used by a row or two: the last two are kept.
  void Rows(int y0, int y1) const {
    std::vector<Uint32> made(2 * static_cast<size_t>(fromW)), mixed(static_cast<size_t>(fromW));
    int madeRow[2] = {-1, -1};
    const Uint32* madeAt[2] = {};
    const auto row = [&](int y) {
      for (int i = 0; i < 2; ++i)
        if (madeRow[i] == y) return madeAt[i];
      const int i = madeRow[0] < madeRow[1] ? 0 : 1;  // the one above
      madeRow[i] = y;
      return madeAt[i] = rows(y, made.data() + size_t(i) * size_t(fromW));
    };
    for (int y = y0; y < y1; ++y) {
      const Tap t = down[size_t(y)];
      const Uint32* a = row(t.at);
      const Uint32* b = row(t.at + 1);
      const Uint32* column = t.next == 0 ? a : MixRows(a, b, t.next, mixed.data(), fromW);
      MixAcross(
          column, across, acrossWeights,
          reinterpret_cast<Uint32*>(static_cast<Uint8*>(to->pixels) + ptrdiff_t{y} * to->pitch));
    }
  }
};

SDL_Surface* Shrunk(DecodePool* pool, SDL_Surface* s, int w, int h) {
  if (!s || (s->w == w && s->h == h)) return s;
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s) || !ShrinksInBands(s->w, s->h, w, h))
    return ShrunkTo(s, w, h);
  SDL_Surface* d = ShrunkRows(
      pool,
      [s](int y, Uint32*) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                               ptrdiff_t{y} * s->pitch);
      },
      s->w, s->h, s->format->format, w, h);
  SDL_FreeSurface(s);
  return d;
}

}  // namespace

SDL_Surface* ShrunkInBands(DecodePool& pool, SDL_Surface* s, int w, int h) {
  return Shrunk(&pool, s, w, h);
}

SDL_Surface* ShrunkInBands(SDL_Surface* s, int w, int h) {
  return Shrunk(nullptr, s, w, h);
}

bool ShrinksInBands(int fromW, int fromH, int w, int h) {
  return fromW > 1 && fromH > 1 && w <= fromW && h <= fromH && (w < fromW || h < fromH) &&
         2 * w >= fromW && 2 * h >= fromH && double(w) * h >= kBandedPixels;
}

namespace {

// `d`'s rows made by `rows(y0, y1)`, a piece of them at a time, on `pool`'s threads when not null.
SDL_Surface* InPieces(DecodePool* pool, SDL_Surface* d, const std::function<void(int, int)>& rows) {
  const int pieces = (d->h + kPieceRows - 1) / kPieceRows;
  const auto piece = [&](int i) {
    rows(i * kPieceRows, std::min(d->h, (i + 1) * kPieceRows));
    return true;
  };
  if (pool)
    pool->Share(pieces, piece);
  else
    for (int i = 0; i < pieces; ++i) piece(i);
  return d;
}

// For each pixel of a source line, the first pixel of the smaller line whose tap lies there or
// further on (the taps go left to right); the line's length after the last.
std::vector<int> FirstAt(const std::vector<Tap>& taps, int from) {
  std::vector<int> first(size_t(from) + 1);
  size_t x = 0;
  for (int k = 0; k <= from; ++k) {
    while (x < taps.size() && taps[x].at < k) ++x;
    first[size_t(k)] = int(x);
  }
  return first;
}

// Marks `flat[k]` where pixels k and k + 1 are one palette entry in row `a` and, unless `down` is
// false, in row `b` too; the last place is left unmarked, where a search for the unmarked stops.
void MarkFlat(const Uint8* a, const Uint8* b, bool down, int n, Uint8* flat) {
  int k = 0;
#ifdef __SSE2__
  const __m128i one = _mm_set1_epi8(1);
  for (; k + 17 <= n; k += 16) {
    const auto at = [](const Uint8* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i here = at(a + k), next = at(a + k + 1);
    __m128i same = _mm_cmpeq_epi8(here, next);
    if (down)
      same = _mm_and_si128(same, _mm_and_si128(_mm_cmpeq_epi8(here, at(b + k)),
                                               _mm_cmpeq_epi8(next, at(b + k + 1))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(flat + k), _mm_and_si128(same, one));
  }
#endif
  for (; k + 1 < n; ++k)
    flat[k] = a[k] == a[k + 1] && (!down || (a[k] == b[k] && a[k + 1] == b[k + 1]));
  flat[n - 1] = 0;
}

struct PaletteShrink {
  const PaletteRows& rows;
  Uint32 colours[256];
  SDL_Surface* to;
  int fromW;
  std::vector<Tap> across, down;
  std::vector<int> firstAt = FirstAt(across, fromW);

  // Each pixel mixed from the same four as ShrunkRows mixes, down then across, in the same steps;
  // a colour mixed with itself is that colour, so that where a run of one entry covers a pixel's
  // four it is that entry's colour, neither looked up again nor mixed.
  void Rows(int y0, int y1) const {
    const int w = int(across.size());
    std::vector<Uint8> flat(static_cast<size_t>(fromW));
    for (int y = y0; y < y1; ++y) {
      const Tap t = down[size_t(y)];
      const Uint8 *a = rows(t.at), *b = rows(t.at + 1);
      MarkFlat(a, b, t.next != 0, fromW, flat.data());
      auto* line =
          reinterpret_cast<Uint32*>(static_cast<Uint8*>(to->pixels) + ptrdiff_t{y} * to->pitch);
      for (int x = 0; x < w;) {
        const Tap u = across[size_t(x)];
        const int k = u.at;
        if (!flat[size_t(k)]) {
          line[x++] = Mix(Mix(colours[a[k]], colours[b[k]], t.next),
                          Mix(colours[a[k + 1]], colours[b[k + 1]], t.next), u.next);
          continue;
        }
        // The run goes on to the first pixel not flat with the next: every pixel whose tap lies
        // before it is mixed from the run's entry alone.
        const auto* end =
            static_cast<const Uint8*>(std::memchr(&flat[size_t(k)], 0, size_t(fromW - k)));
        const int after = firstAt[size_t(end - flat.data())];
        std::fill(line + x, line + after, colours[a[k]]);
        x = after;
      }
    }
  }
};

}  // namespace

SDL_Surface* ShrunkRows(DecodePool* pool, const PictureRows& rows, int fromW, int fromH,
                        Uint32 format, int w, int h) {
  SDL_Surface* d = UnclearedSurface(w, h, format);
  if (!d) return nullptr;
  const Shrink shrink{rows, fromW, fromH, d, Taps(fromW, w), Taps(fromH, h)};
  return InPieces(pool, d, [&](int y0, int y1) { shrink.Rows(y0, y1); });
}

SDL_Surface* ShrunkPaletteRows(DecodePool* pool, const PaletteRows& rows, const Uint8 (*palette)[4],
                               int fromW, int fromH, Uint32 format, int w, int h) {
  SDL_Surface* d = UnclearedSurface(w, h, format);
  if (!d) return nullptr;
  PaletteShrink shrink{rows, {}, d, fromW, Taps(fromW, w), Taps(fromH, h)};
  std::memcpy(shrink.colours, palette, sizeof shrink.colours);
  return InPieces(pool, d, [&](int y0, int y1) { shrink.Rows(y0, y1); });
}

}  // namespace engine

#endif
