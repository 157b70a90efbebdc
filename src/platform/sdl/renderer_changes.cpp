// Drawing only what changed: this frame's items, as drawn, against the last frame's. Where an
// item appeared, went, or looks different (its picture, place, size, turn, tint, words) or moved
// in the drawing order, its old and new pixels are painted again from the ground up, every item
// touching them drawn clipped there; the rest of the output keeps its pixels.
#include <algorithm>
#include <cstdint>

#include "platform/sdl/changed_area.h"
#include "platform/sdl/renderer.h"

namespace engine {
namespace {

// Past this share of the scene, painting it all is cheaper than a pass per area.
constexpr double kMostChangedShare = 0.8;
// Areas painted apart; more are merged. Painting a pixel costs the software renderer far more
// than a pass over the drawing list (a clap's hundred confetti pieces at 3840x2160: a third of the
// scene repainted in 16 areas, a fifth in 64); a GPU's pass is a draw call per item.
constexpr size_t kMostAreas = 64, kMostAreasOnAGpu = 16;
// Two areas are painted as one when their bounding box adds no more pixels than this.
constexpr int64_t kSlack = 4096;

// The software renderer copies straight to the whole pixels its place and size truncate to; only
// a turned copy is placed by its exact centre. A GPU places every copy exactly.
bool SameSpot(const SDL_FRect& a, const SDL_FRect& b, bool exact) {
  if (exact) return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  return int(a.x) == int(b.x) && int(a.y) == int(b.y) && int(a.w) == int(b.w) &&
         int(a.h) == int(b.h);
}
bool operator==(const Color& a, const Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SameBox(const Letterbox& a, const Letterbox& b) {
  return a.scale == b.scale && a.offsetX == b.offsetX && a.offsetY == b.offsetY &&
         a.sceneW == b.sceneW && a.sceneH == b.sceneH;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace

bool SceneRenderer::Look::operator==(const Look& o) const {
  if (sprite != o.sprite || texture != o.texture || text != o.text) return false;
  const bool turned = Turned(angle);
  if (angle != o.angle && (turned || Turned(o.angle))) return false;
  const bool exact = turned || !wholePixels;
  if (texture && !(SameSpot(dst, o.dst, exact) && tint == o.tint && turning == o.turning &&
                   scaling == o.scaling))
    return false;
  return !text || (textKey == o.textKey && SameSpot(textDst, o.textDst, exact) &&
                   textColour == o.textColour);
}

void SceneRenderer::AddChange(const SDL_Rect& r) {
  if (r.w > 0 && r.h > 0) changed_.push_back(r);
}

void SceneRenderer::AddChanges(const Drawn& d, const SDL_Rect& scene) {
  // A big, mostly clear picture changes only where it has ink (a swaying layer of confetti).
  if (const std::vector<SDL_Rect>* inked = InkedPartsOf(d.look)) {
    const int x = int(d.look.dst.x) + d.look.part.x, y = int(d.look.dst.y) + d.look.part.y;
    for (const SDL_Rect& part : *inked) {
      const SDL_Rect at{x + part.x, y + part.y, part.w, part.h};
      SDL_Rect seen;
      if (SDL_IntersectRect(&at, &scene, &seen)) AddChange(seen);
    }
    if (!d.look.text) return;
  }
  AddChange(d.bounds);
}

bool SceneRenderer::FindChanges(const Letterbox& box, const SDL_Rect& scene) {
  changed_.clear();
  if (!changesOnly_ || redrawAll_ || sceneChanged_ || !SameBox(box, lastBox_)) return false;
  lastKeys_.clear();
  for (uint32_t j = 0; j < lastDrawn_.size(); ++j)
    lastKeys_.push_back({lastDrawn_[j].object, lastDrawn_[j].nth, j});
  const auto before = [](const Key& a, const Key& b) {
    return a.object != b.object ? std::less<>{}(a.object, b.object) : a.nth < b.nth;
  };
  std::sort(lastKeys_.begin(), lastKeys_.end(), before);
  matched_.assign(lastDrawn_.size(), 0);
  uint32_t latest = 0;  // the furthest place in the last frame's order met so far
  for (const Drawn& d : drawn_) {
    const Key key{d.object, d.nth, 0};
    const auto it = std::lower_bound(lastKeys_.begin(), lastKeys_.end(), key, before);
    if (it == lastKeys_.end() || it->object != d.object || it->nth != d.nth ||
        matched_[it->index]) {
      AddChanges(d, scene);
      continue;
    }
    matched_[it->index] = 1;
    const Drawn& old = lastDrawn_[it->index];
    if (!(old.look == d.look)) {
      AddChanges(old, scene);
      AddChanges(d, scene);
    } else if (it->index < latest) {
      // Drawn now above what it was under: where they overlap changes, all within it.
      AddChanges(d, scene);
    }
    latest = std::max(latest, it->index);
  }
  for (size_t j = 0; j < lastDrawn_.size(); ++j)
    if (!matched_[j]) AddChanges(lastDrawn_[j], scene);
  SettleChanges();
  int64_t area = 0;
  for (const SDL_Rect& r : changed_) area += int64_t{r.w} * r.h;
  return double(area) <= kMostChangedShare * double(scene.w) * double(scene.h);
}

void SceneRenderer::SettleChanges() {
  const size_t most = software_ ? kMostAreas : kMostAreasOnAGpu;
  for (bool grew = true; grew;) {
    MergeRects(changed_, most, kSlack);
    grew = false;
    for (SDL_Rect& r : changed_)
      for (const Drawn& d : drawn_)
        if (d.whole && SDL_HasIntersection(&r, &d.bounds) && !Contains(r, d.bounds)) {
          SDL_UnionRect(&r, &d.bounds, &r);
          grew = true;
        }
  }
  // On a GPU a piece costs more draw calls than painting an overlap twice.
  if (!software_) return;
  wholes_.clear();
  for (const Drawn& d : drawn_)
    if (d.whole) wholes_.push_back(d.bounds);
  SplitOverlaps(changed_, wholes_);
}

}  // namespace engine
