#include "platform/sdl/straight_copy.h"

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {
namespace {

constexpr Uint32 kColour = 0xffffff;

// As SDL blends a pixel with alpha onto an opaque one (its blitter for that pair of formats):
// each channel is s a / 256 + d (255 - a) / 256, truncated apart; clear pixels are left and
// opaque ones copied. Red and blue are worked on together: their products do not overlap.
inline Uint32 Blend(Uint32 s, Uint32 d) {
  const Uint32 a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return (s & kColour) | (d & ~kColour);
  const Uint32 n = 255 - a;
  const Uint32 rb = ((s & 0xff00ff) * a >> 8 & 0xff00ff) + ((d & 0xff00ff) * n >> 8 & 0xff00ff);
  const Uint32 g = ((s & 0xff00) * a >> 8 & 0xff00) + ((d & 0xff00) * n >> 8 & 0xff00);
  return rb | g | (d & ~kColour);
}

// As SDL blends a tinted one (its generic blitter): tint, then premultiply, then
// s + d (255 - a) / 255, each step truncated.
inline Uint32 BlendTinted(Uint32 s, Uint32 d, SDL_Color t) {
  const Uint32 a = (s >> 24) * t.a / 255;
  if (a == 0) return d;
  Uint32 c[3] = {(s >> 16 & 255) * t.r / 255, (s >> 8 & 255) * t.g / 255, (s & 255) * t.b / 255};
  if (a < 255)
    for (Uint32& v : c) v = v * a / 255;
  const Uint32 n = 255 - a;
  return (c[0] + n * (d >> 16 & 255) / 255) << 16 | (c[1] + n * (d >> 8 & 255) / 255) << 8 |
         (c[2] + n * (d & 255) / 255) | (d & ~kColour);
}

#ifdef __SSE2__
// Four pixels of one row at once; what SDL does to each, alike.
inline void Blend4(const Uint32* from, Uint32* to) {
  const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_srli_epi32(s, 24);
  const __m128i clear = _mm_cmpeq_epi32(a, zero);
  if (_mm_movemask_epi8(clear) == 0xffff) return;
  auto* const out = reinterpret_cast<__m128i*>(to);
  const __m128i d = _mm_loadu_si128(out);
  const __m128i top = _mm_set1_epi32(int(~kColour));
  const __m128i opaque = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
  if (_mm_movemask_epi8(opaque) == 0xffff) {
    _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(top, s), _mm_and_si128(top, d)));
    return;
  }
  // Each pixel's alpha in all four of its 16-bit lanes, and 255 less it.
  const __m128i aa = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  const __m128i aLo = _mm_unpacklo_epi32(aa, aa), aHi = _mm_unpackhi_epi32(aa, aa);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i nLo = _mm_sub_epi16(full, aLo), nHi = _mm_sub_epi16(full, aHi);
  const __m128i lo =
      _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), aLo), 8),
                    _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), nLo), 8));
  const __m128i hi =
      _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), aHi), 8),
                    _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), nHi), 8));
  __m128i mixed = _mm_packus_epi16(lo, hi);
  mixed = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, mixed));
  mixed = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, mixed));
  _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(top, mixed), _mm_and_si128(top, d)));
}
#endif

// Whether the four pixels are all clear (a tinted copy leaves those as they are too).
inline bool Clear4(const Uint32* p) {
  return !((p[0] | p[1] | p[2] | p[3]) >> 24);
}

void Row(const Uint32* from, Uint32* to, int n) {
  int x = 0;
#ifdef __SSE2__
  for (; x + 4 <= n; x += 4) Blend4(from + x, to + x);
#else
  for (; x + 4 <= n; x += 4)
    if (!Clear4(from + x))
      for (int i = x; i < x + 4; ++i) to[i] = Blend(from[i], to[i]);
#endif
  for (; x < n; ++x) to[x] = Blend(from[x], to[x]);
}

void TintedRow(const Uint32* from, Uint32* to, int n, SDL_Color tint) {
  int x = 0;
  for (; x + 4 <= n; x += 4)
    if (!Clear4(from + x))
      for (int i = x; i < x + 4; ++i) to[i] = BlendTinted(from[i], to[i], tint);
  for (; x < n; ++x) to[x] = BlendTinted(from[x], to[x], tint);
}

}  // namespace

bool CopyStraight(const Pixels& picture, const SDL_Rect& from, SDL_Surface& canvas, SDL_Point at,
                  SDL_Color tint, const SDL_Rect& clip) {
  if (canvas.format->format != SDL_PIXELFORMAT_RGB888) return false;
  SDL_Rect part;
  const SDL_Rect whole{0, 0, picture.w, picture.h};
  if (tint.a == 0 || !SDL_IntersectRect(&from, &whole, &part)) return true;
  SDL_Rect area{at.x + part.x - from.x, at.y + part.y - from.y, part.w, part.h};
  const SDL_Rect all{0, 0, canvas.w, canvas.h};
  if (!SDL_IntersectRect(&area, &clip, &area) || !SDL_IntersectRect(&area, &all, &area))
    return true;
  if (SDL_MUSTLOCK(&canvas) && SDL_LockSurface(&canvas) != 0) return false;
  // The picture's pixel under the area's top left.
  const int sx = area.x - at.x + from.x, sy = area.y - at.y + from.y;
  const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
  const auto copy = [&](const Uint32* src, Uint32* dst, int n) {
    if (tinted)
      TintedRow(src, dst, n, tint);
    else
      Row(src, dst, n);
  };
  for (int y = 0; y < area.h; ++y) {
    const Uint32* src = picture.row0 + ptrdiff_t(sy + y) * picture.pitch + sx;
    auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(canvas.pixels) +
                                          ptrdiff_t(area.y + y) * canvas.pitch) +
                area.x;
    copy(src, dst, area.w);
  }
  if (SDL_MUSTLOCK(&canvas)) SDL_UnlockSurface(&canvas);
  return true;
}

}  // namespace engine
