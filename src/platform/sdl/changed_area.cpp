#include "platform/sdl/changed_area.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace engine {
namespace {

// Rectangles this close are painted as one: a pass over the drawing list costs more than a
// strip of pixels.
constexpr int kNear = 8;

int64_t Area(const SDL_Rect& r) {
  return int64_t{r.w} * r.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

bool Near(const SDL_Rect& a, const SDL_Rect& b) {
  const SDL_Rect grown{a.x - kNear, a.y - kNear, a.w + 2 * kNear, a.h + 2 * kNear};
  return SDL_HasIntersection(&grown, &b);
}

}  // namespace

SDL_Rect PaintedBounds(const SDL_FRect& dst, double angle, bool wholePixels) {
  const auto whole = [wholePixels](float v) { return wholePixels ? std::trunc(v) : v; };
  const float x = whole(dst.x), y = whole(dst.y);
  const float w = whole(dst.w), h = whole(dst.h);
  if (w <= 0 || h <= 0) return {};
  float halfW = w / 2, halfH = h / 2;
  if (Turned(angle)) {
    const double a = angle * std::numbers::pi / 180;
    const float c = float(std::abs(std::cos(a))), s = float(std::abs(std::sin(a)));
    halfW = (w * c + h * s) / 2 + 1;
    halfH = (w * s + h * c) / 2 + 1;
  }
  const float cx = x + w / 2, cy = y + h / 2;
  const int left = int(std::floor(cx - halfW)) - 1, top = int(std::floor(cy - halfH)) - 1;
  return {left, top, int(std::ceil(cx + halfW)) + 1 - left, int(std::ceil(cy + halfH)) + 1 - top};
}

void MergeRects(std::vector<SDL_Rect>& rects, size_t most) {
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        if (Near(rects[i], rects[j])) {
          rects[i] = Union(rects[i], rects[j]);
          rects[j] = rects.back();
          rects.pop_back();
          merged = true;
          j = i;  // rects[i] grew: every other one again
        }
  }
  while (rects.size() > most) {
    size_t bi = 0, bj = 1;
    int64_t least = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        if (const int64_t added = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
            added < least)
          least = added, bi = i, bj = j;
    rects[bi] = Union(rects[bi], rects[bj]);
    rects[bj] = rects.back();
    rects.pop_back();
  }
}

}  // namespace engine
