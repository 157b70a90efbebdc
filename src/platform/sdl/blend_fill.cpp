#include "platform/sdl/blend_fill.h"

#include <cstdint>
#include <cstring>

namespace engine {
namespace {

// Two pixels' bytes, widened to do the arithmetic of eight channels at once (SIMD where the
// compiler has it, plain code elsewhere).
using Bytes8 = uint8_t __attribute__((vector_size(8)));
using Wide8 = uint16_t __attribute__((vector_size(16)));

// x / 255 for x up to 255 * 255, as SDL divides.
Wide8 Div255(Wide8 x) {
  return (x + 1 + (x >> 8)) >> 8;
}

}  // namespace

bool BlendFill(SDL_Surface& canvas, const SDL_Rect& rect, const SDL_Rect& clip, SDL_Color colour) {
  if (canvas.format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(&canvas)) return false;
  const SDL_Rect whole{0, 0, canvas.w, canvas.h};
  SDL_Rect inClip, area;
  if (!SDL_IntersectRect(&rect, &clip, &inClip) || !SDL_IntersectRect(&inClip, &whole, &area))
    return true;
  // SDL premultiplies the colour, then keeps (255 - alpha) / 255 of what lies under it; the
  // unused byte comes out 0, as SDL writes it.
  const uint16_t a = colour.a, keep = uint16_t(255 - a);
  const auto premultiplied = [&](uint8_t c) { return uint16_t(c * a / 255); };
  const uint16_t b = premultiplied(colour.b), g = premultiplied(colour.g),
                 r = premultiplied(colour.r);
  // B, G, R, X byte by byte on a little-endian machine, X, R, G, B on a big-endian one.
  const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
  const Wide8 kept = little ? Wide8{keep, keep, keep, 0, keep, keep, keep, 0}
                            : Wide8{0, keep, keep, keep, 0, keep, keep, keep};
  const Wide8 added = little ? Wide8{b, g, r, 0, b, g, r, 0} : Wide8{0, r, g, b, 0, r, g, b};
  const auto blend = [&](Bytes8 under) {
    return __builtin_convertvector(Div255(__builtin_convertvector(under, Wide8) * kept) + added,
                                   Bytes8);
  };
  for (int y = area.y; y < area.y + area.h; ++y) {
    auto* p = static_cast<uint8_t*>(canvas.pixels) + ptrdiff_t{y} * canvas.pitch + 4 * area.x;
    int x = 0;
    for (; x + 2 <= area.w; x += 2, p += 8) {
      Bytes8 under;
      std::memcpy(&under, p, 8);
      const Bytes8 out = blend(under);
      std::memcpy(p, &out, 8);
    }
    if (x < area.w) {  // an odd pixel at the end
      Bytes8 under{};
      std::memcpy(&under, p, 4);
      const Bytes8 out = blend(under);
      std::memcpy(p, &out, 4);
    }
  }
  return true;
}

}  // namespace engine
