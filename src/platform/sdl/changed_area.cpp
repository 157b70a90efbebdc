#include "platform/sdl/changed_area.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace engine {
namespace {

int64_t Area(const SDL_Rect& r) {
  return int64_t{r.w} * r.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

// The pixels their bounding box holds that neither of them does.
int64_t Added(const SDL_Rect& a, const SDL_Rect& b) {
  const int ax = a.x + a.w, ay = a.y + a.h, bx = b.x + b.w, by = b.y + b.h;
  const int64_t box =
      int64_t{std::max(ax, bx) - std::min(a.x, b.x)} * (std::max(ay, by) - std::min(a.y, b.y));
  const int ow = std::min(ax, bx) - std::max(a.x, b.x), oh = std::min(ay, by) - std::max(a.y, b.y);
  const int64_t both = ow > 0 && oh > 0 ? int64_t{ow} * oh : 0;
  return box - Area(a) - Area(b) + both;
}

// Adds to `out` what of `r` lies outside `o`: at most four pieces, none overlapping.
void Subtract(const SDL_Rect& r, const SDL_Rect& o, std::vector<SDL_Rect>& out) {
  SDL_Rect t;
  if (!SDL_IntersectRect(&r, &o, &t)) {
    out.push_back(r);
    return;
  }
  const int right = r.x + r.w, bottom = r.y + r.h;
  if (t.y > r.y) out.push_back({r.x, r.y, r.w, t.y - r.y});
  if (t.y + t.h < bottom) out.push_back({r.x, t.y + t.h, r.w, bottom - t.y - t.h});
  if (t.x > r.x) out.push_back({r.x, t.y, t.x - r.x, t.h});
  if (t.x + t.w < right) out.push_back({t.x + t.w, t.y, right - t.x - t.w, t.h});
}

// Whether one of `pieces` holds part of `w` but not all of it.
bool Cuts(const std::vector<SDL_Rect>& pieces, const SDL_Rect& w) {
  for (const SDL_Rect& p : pieces) {
    SDL_Rect t;
    if (SDL_IntersectRect(&p, &w, &t) && (t.w != w.w || t.h != w.h)) return true;
  }
  return false;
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

void MergeRects(std::vector<SDL_Rect>& rects, size_t most, int64_t slack) {
  // First every pair that is cheap to merge, in any order (a moving piece's place before and now
  // overlap): a clap's few hundred rectangles become a few dozen.
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      if (Added(rects[i], rects[j]) <= slack) {
        rects[i] = Union(rects[i], rects[j]);
        rects[j] = rects.back();
        rects.pop_back();
        j = i;  // rects[i] grew: every other one again
      }
  if (rects.size() <= most) return;
  // Then the cheapest pair of all, again and again, each rectangle's cheapest partner kept as
  // they merge.
  struct Partner {
    int64_t added;
    size_t with;
  };
  static thread_local std::vector<Partner> best;
  const auto find = [&](size_t i) {
    Partner p{std::numeric_limits<int64_t>::max(), i};
    for (size_t j = 0; j < rects.size(); ++j)
      if (j != i)
        if (const int64_t a = Added(rects[i], rects[j]); a < p.added) p = {a, j};
    best[i] = p;
  };
  best.resize(rects.size());
  for (size_t i = 0; i < rects.size(); ++i) find(i);
  while (rects.size() > most) {
    size_t i = 0;
    for (size_t k = 1; k < rects.size(); ++k)
      if (best[k].added < best[i].added) i = k;
    const size_t j = best[i].with, last = rects.size() - 1;
    rects[i] = Union(rects[i], rects[j]);
    rects[j] = rects[last];
    best[j] = best[last];
    rects.pop_back();
    best.pop_back();
    const size_t merged = i == last ? j : i;  // where the union now lies
    for (size_t k = 0; k < rects.size(); ++k) {
      if (k == merged) continue;
      Partner& p = best[k];
      if (p.with == i || p.with == j) {
        find(k);  // its partner grew
        continue;
      }
      if (p.with == last) p.with = j;  // moved
      if (const int64_t a = Added(rects[k], rects[merged]); a < p.added) p = {a, merged};
    }
    find(merged);
  }
}

void SplitOverlaps(std::vector<SDL_Rect>& rects, const std::vector<SDL_Rect>& whole) {
  static thread_local std::vector<SDL_Rect> out, pieces, cut;
  out.clear();
  for (const SDL_Rect& r : rects) {
    pieces.assign(1, r);
    for (const SDL_Rect& o : out) {
      cut.clear();
      for (const SDL_Rect& p : pieces) Subtract(p, o, cut);
      // The pieces' edges run on past `o`: where one would cross a copy painted whole, the
      // overlap stays, painted twice.
      if (std::none_of(whole.begin(), whole.end(), [&](const SDL_Rect& w) { return Cuts(cut, w); }))
        pieces.swap(cut);
    }
    out.insert(out.end(), pieces.begin(), pieces.end());
  }
  rects.swap(out);
}

}  // namespace engine
