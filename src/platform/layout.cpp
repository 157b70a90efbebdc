#include "platform/layout.h"

#include <algorithm>

#include "platform/scene_object.h"

namespace engine::layout {
namespace {

// Centre from the parent's centre; an anchor keeps the distance to that edge when the parent is
// bigger than designed, and without one the object keeps to the middle.
Vec2 LocalCentre(const Layout& l, Vec2 design, Vec2 parentSize) {
  return {l.pos.x - design.x / 2 + l.anchorX * (parentSize.x - design.x) / 2,
          l.pos.y - design.y / 2 + l.anchorY * (parentSize.y - design.y) / 2};
}

void RelayoutChildren(SceneObject& parent, Vec2 oldSize) {
  const Vec2 design = DesignSize(parent);
  for (const auto& child : parent.children()) {
    SceneObject& c = *child;
    const Vec2 childOld = c.size;
    if (c.layout.stretch) {
      c.size = parent.size;
    } else {
      const Vec2 was = LocalCentre(c.layout, design, oldSize);
      const Vec2 now = LocalCentre(c.layout, design, parent.size);
      // Exact for what nobody moved (its offset is zero), so a relayout matches a fresh build.
      c.localPosition = {now.x + (c.localPosition.x - was.x), now.y + (c.localPosition.y - was.y),
                         c.localPosition.z};
    }
    RelayoutChildren(c, childOld);
  }
}

}  // namespace

Vec2 DesignSize(const SceneObject& parent) {
  if (!parent.parent()) return {kSafeWidth, kSafeHeight};
  // A stretched parent was designed at the size its own parent was designed at.
  if (parent.layout.stretch) return DesignSize(*parent.parent());
  return parent.size;
}

Vec2 SceneSizeFor(int screenW, int screenH) {
  if (screenW <= 0 || screenH <= 0) return {kSafeWidth, kSafeHeight};
  const float aspect = float(screenW) / float(screenH);
  if (aspect >= kSafeWidth / kSafeHeight)
    return {std::min(kBleedWidth, kSafeHeight * aspect), kSafeHeight};
  return {kSafeWidth, std::min(kBleedHeight, kSafeWidth / aspect)};
}

void Apply(SceneObject& o) {
  const SceneObject& p = *o.parent();
  Layout& l = o.layout;
  if (l.stretch) {
    o.size = p.size;
    o.localPosition = {0, 0, 0};
    return;
  }
  o.size = l.size;
  const Vec2 c = LocalCentre(l, DesignSize(p), p.size);
  o.localPosition = {c.x, c.y, 0};
}

void Relayout(SceneObject& root, Vec2 size) {
  const Vec2 old = root.size;
  root.size = size;
  root.localPosition = {size.x / 2, size.y / 2, 0};
  RelayoutChildren(root, old);
}

}  // namespace engine::layout
