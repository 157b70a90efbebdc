#include "platform/sdl/turned_copy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/sdl/changed_area.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {
namespace {

constexpr int kFraction = 16;  // bits after the point of a picture coordinate
constexpr double kOne = double(1 << kFraction);

// v * m / 255, rounded, for v and m in 0..255.
inline Uint32 Times(Uint32 v, Uint32 m) {
  const Uint32 p = v * m + 128;
  return (p + (p >> 8)) >> 8;
}

// As SDL blends a pixel with alpha onto one without: each channel moves toward the picture's by
// its alpha (two channels at once; a negative step wraps and is masked off).
// A clear pixel (a = 0) leaves the one under it.
inline Uint32 Blend(Uint32 s, Uint32 d, Uint32 a) {
  Uint32 rb = d & 0xff00ff, g = d & 0xff00;
  rb = (rb + (((s & 0xff00ff) - rb) * a >> 8)) & 0xff00ff;
  g = (g + (((s & 0xff00) - g) * a >> 8)) & 0xff00;
  return (a == 255 ? s & 0xffffff : rb | g) | (d & 0xff000000);
}

// Narrows [lo, hi) to the columns where at0 + step * x may fall in [0, limit), a column to spare
// each side (each pixel is still checked); `inverse` is 1 / step.
void Narrow(int64_t at0, int64_t step, double inverse, int64_t limit, int& lo, int& hi) {
  if (step == 0) {
    if (at0 < 0 || at0 >= limit) hi = lo;
    return;
  }
  double a = -double(at0) * inverse, b = double(limit - at0) * inverse;
  if (step < 0) std::swap(a, b);
  lo = int(std::clamp(std::floor(a) - 1, double(lo), double(hi)));
  hi = int(std::clamp(std::ceil(b) + 1, double(lo), double(hi)));
}

// How a copy is tinted: not, in its alpha only (a fade), or in colour too.
enum class Tint { kNone, kAlpha, kColour };

#ifdef __SSE2__
// The low 32 bits of each lane's product, as a scalar multiply wraps (SSE2 has no such multiply).
inline __m128i Times32(__m128i a, __m128i b) {
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Blend and Times for four pixels at once, lane for lane the same arithmetic.
template <Tint kTint>
inline void Blend4(const Uint32 (&p)[4], Uint32* to, Uint8 fade) {
  const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i a = _mm_srli_epi32(s, 24);
  if constexpr (kTint == Tint::kAlpha) {
    const __m128i m = _mm_add_epi32(_mm_mullo_epi16(a, _mm_set1_epi32(fade)), _mm_set1_epi32(128));
    a = _mm_srli_epi32(_mm_add_epi32(m, _mm_srli_epi32(m, 8)), 8);
  }
  const __m128i zero = _mm_setzero_si128();
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) return;  // all clear
  auto* const out = reinterpret_cast<__m128i*>(to);
  const __m128i d = _mm_loadu_si128(out);
  const __m128i rbMask = _mm_set1_epi32(0xff00ff), gMask = _mm_set1_epi32(0xff00);
  __m128i rb = _mm_and_si128(d, rbMask), g = _mm_and_si128(d, gMask);
  rb =
      _mm_add_epi32(rb, _mm_srli_epi32(Times32(_mm_sub_epi32(_mm_and_si128(s, rbMask), rb), a), 8));
  g = _mm_add_epi32(g, _mm_srli_epi32(Times32(_mm_sub_epi32(_mm_and_si128(s, gMask), g), a), 8));
  const __m128i mixed = _mm_or_si128(_mm_and_si128(rb, rbMask), _mm_and_si128(g, gMask));
  const __m128i opaque = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
  const __m128i colour =
      _mm_and_si128(_mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, mixed)),
                    _mm_set1_epi32(0xffffff));
  _mm_storeu_si128(out, _mm_or_si128(colour, _mm_andnot_si128(_mm_set1_epi32(0xffffff), d)));
}
#endif

template <Tint kTint>
void Paint(const Pixels& picture, SDL_Surface& canvas, const SDL_Rect& area, const int64_t (&f)[6],
           SDL_Color tint) {
  const Uint32* const from = picture.row0;
  const ptrdiff_t pitch = picture.pitch;
  const SDL_Rect& ink = picture.ink;
  const auto iw = uint64_t(ink.w), ih = uint64_t(ink.h);
  const double inverseU = f[1] ? 1.0 / double(f[1]) : 0, inverseV = f[4] ? 1.0 / double(f[4]) : 0;
  auto* const rows = static_cast<Uint8*>(canvas.pixels);
  for (int y = area.y; y < area.y + area.h; ++y) {
    const int64_t ru = f[0] + f[2] * y, rv = f[3] + f[5] * y;
    int lo = area.x, hi = area.x + area.w;
    Narrow(ru - (int64_t{ink.x} << kFraction), f[1], inverseU, int64_t(iw) << kFraction, lo, hi);
    Narrow(rv - (int64_t{ink.y} << kFraction), f[4], inverseV, int64_t(ih) << kFraction, lo, hi);
    // A row's samples fall in the ink over one run of columns (u and v move straight along it):
    // its ends are found here, and outside it a sample is clear and leaves the pixel as it is.
    const auto inside = [&](int x) {
      const int64_t su = (ru + f[1] * x) >> kFraction, sv = (rv + f[4] * x) >> kFraction;
      return uint64_t(su - ink.x) < iw && uint64_t(sv - ink.y) < ih;
    };
    while (lo < hi && !inside(lo)) ++lo;
    while (hi > lo && !inside(hi - 1)) --hi;
    auto* const out = reinterpret_cast<Uint32*>(rows + ptrdiff_t(y) * canvas.pitch);
    int64_t u = ru + f[1] * lo, v = rv + f[4] * lo;
    const auto sample = [&] {
      const Uint32 p = from[(v >> kFraction) * pitch + (u >> kFraction)];
      u += f[1], v += f[4];
      return p;
    };
    int x = lo;
#ifdef __SSE2__
    if constexpr (kTint != Tint::kColour)
      for (; x + 4 <= hi; x += 4) {
        // The reads of four pixels do not wait on one another.
        const Uint32 p[4] = {sample(), sample(), sample(), sample()};
        Blend4<kTint>(p, out + x, tint.a);
      }
#endif
    for (; x < hi; ++x) {
      Uint32 p = sample();
      Uint32 a = p >> 24;
      if constexpr (kTint != Tint::kNone) a = Times(a, tint.a);
      if constexpr (kTint == Tint::kColour)
        p = Times(p >> 16 & 255, tint.r) << 16 | Times(p >> 8 & 255, tint.g) << 8 |
            Times(p & 255, tint.b);
      out[x] = Blend(p, out[x], a);
    }
  }
}

}  // namespace

SDL_Rect InkBounds(const Pixels& picture) {
  int left = picture.w, right = -1, top = picture.h, bottom = -1;
  for (int y = 0; y < picture.h; ++y) {
    const Uint32* row = picture.row0 + ptrdiff_t(y) * picture.pitch;
    int first = 0, last = picture.w - 1;
    while (first < picture.w && !(row[first] >> 24)) ++first;
    if (first == picture.w) continue;
    while (!(row[last] >> 24)) --last;
    left = std::min(left, first), right = std::max(right, last);
    top = std::min(top, y), bottom = y;
  }
  return right < 0 ? SDL_Rect{} : SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

SDL_Rect InkedBounds(const Pixels& picture, const SDL_FRect& dst, double angle) {
  const int x0 = int(dst.x), y0 = int(dst.y), w = int(dst.w), h = int(dst.h);
  if (w <= 0 || h <= 0 || SDL_RectEmpty(&picture.ink)) return {};
  // CopyTurned's mapping from the canvas to the picture, undone for the ink's corners.
  const double t = angle * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
  const double sx = double(picture.w) / w, sy = double(picture.h) / h;
  const double cx = x0 + w / 2.0, cy = y0 + h / 2.0;
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (const int u : {picture.ink.x, picture.ink.x + picture.ink.w})
    for (const int v : {picture.ink.y, picture.ink.y + picture.ink.h}) {
      const double a = (u - picture.w / 2.0) / sx, b = (v - picture.h / 2.0) / sy;
      const double x = cx + a * c - b * s, y = cy + a * s + b * c;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  constexpr int kSpare = 2;
  const SDL_Rect inked{int(std::floor(left)) - kSpare, int(std::floor(top)) - kSpare,
                       int(std::ceil(right) - std::floor(left)) + 1 + 2 * kSpare,
                       int(std::ceil(bottom) - std::floor(top)) + 1 + 2 * kSpare};
  const SDL_Rect whole = PaintedBounds(dst, angle);
  SDL_Rect both;
  return SDL_IntersectRect(&inked, &whole, &both) ? both : SDL_Rect{};
}

bool CopyTurned(const Pixels& picture, SDL_Surface& canvas, const SDL_FRect& dst, double angle,
                SDL_Color tint, const SDL_Rect& clip) {
  if (canvas.format->format != SDL_PIXELFORMAT_RGB888) return false;
  const int x0 = int(dst.x), y0 = int(dst.y), w = int(dst.w), h = int(dst.h);
  if (w <= 0 || h <= 0 || SDL_RectEmpty(&picture.ink) || tint.a == 0) return true;
  SDL_Rect area = PaintedBounds(dst, angle);
  const SDL_Rect whole{0, 0, canvas.w, canvas.h};
  if (!SDL_IntersectRect(&area, &clip, &area) || !SDL_IntersectRect(&area, &whole, &area))
    return true;
  // The picture's coordinates of the centre of canvas pixel (x, y), turned back about the copy's
  // centre: u = u0 + ux x + uy y, v likewise, in fixed point, so that a pixel's sample is the
  // same whichever pixel its row is started from.
  const double t = angle * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
  const double sx = double(picture.w) / w, sy = double(picture.h) / h;
  const double cx = x0 + w / 2.0, cy = y0 + h / 2.0;
  const double ux = c * sx, uy = s * sx, vx = -s * sy, vy = c * sy;
  const double u0 = picture.w / 2.0 - cx * ux - cy * uy, v0 = picture.h / 2.0 - cx * vx - cy * vy;
  const int64_t f[6] = {std::llround(u0 * kOne), std::llround(ux * kOne), std::llround(uy * kOne),
                        std::llround(v0 * kOne), std::llround(vx * kOne), std::llround(vy * kOne)};
  if (SDL_MUSTLOCK(&canvas) && SDL_LockSurface(&canvas) != 0) return false;
  if (tint.r != 255 || tint.g != 255 || tint.b != 255)
    Paint<Tint::kColour>(picture, canvas, area, f, tint);
  else if (tint.a != 255)
    Paint<Tint::kAlpha>(picture, canvas, area, f, tint);
  else
    Paint<Tint::kNone>(picture, canvas, area, f, tint);
  if (SDL_MUSTLOCK(&canvas)) SDL_UnlockSurface(&canvas);
  return true;
}

}  // namespace engine
