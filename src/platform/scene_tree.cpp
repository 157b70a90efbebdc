// The scene tree as scripts and the front ends reach it: look-ups by path, tag and point, and
// making and destroying objects.
#include <algorithm>

#include "platform/engine.h"

namespace engine {

SceneObject* Engine::FindIn(const SceneObject& root, std::string_view path) {
  const SceneObject* o = &root;
  while (o && !path.empty()) {
    const size_t slash = path.find('/');
    o = o->Child(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return o == &root ? nullptr : const_cast<SceneObject*>(o);
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  // Hidden subtrees hold no active object, so the walk does not descend into them.
  auto visit = [&](auto& self, SceneObject& o) -> void {
    if (found || !o.activeSelf() || o.destroyed()) return;
    if (&o != root_.get() && o.tag() == tag) {
      found = &o;
      return;
    }
    for (auto& c : o.children()) self(self, *c);
  };
  visit(visit, *root_);
  return found;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> all;
  auto visit = [&](auto& self, SceneObject& o) -> void {
    if (!o.activeSelf() || o.destroyed()) return;
    if (&o != root_.get() && o.tag() == tag) all.push_back(&o);
    for (auto& c : o.children()) self(self, *c);
  };
  visit(visit, *root_);
  return all;
}

SceneObject& Engine::CreateObject(std::string name, SceneObject& parent) {
  return parent.AdoptChild(std::make_unique<SceneObject>(*this, std::move(name)));
}

void Engine::Destroy(SceneObject& object) {
  if (object.destroyed() || &object == root_.get()) return;
  const bool wasShown = object.activeInHierarchy();
  object.MarkDestroyed();
  // Handles go dead now; the memory goes at the end of the frame.
  auto unlink = [&](auto& self, SceneObject& o) -> void {
    objects_.Remove(o.id_);
    for (auto& c : o.children()) self(self, *c);
  };
  unlink(unlink, object);
  pendingFree_.push_back(&object);
  if (wasShown && observer_) observer_->OnShowHide(object, false);
}

SceneObject* Engine::HitTest(float x, float y) const {
  SceneObject* hit = nullptr;
  auto visit = [&](auto& self, SceneObject& o) -> void {
    if (!o.activeSelf() || o.destroyed()) return;
    if (o.image && o.image->enabled && o.image->catchesPointer) {
      Rect r = o.WorldRect();
      const float w = std::max(r.w, o.image->reach.x), h = std::max(r.h, o.image->reach.y);
      r = Rect::Centered(r.x + r.w / 2, r.y + r.h / 2, w, h);
      if (r.Contains(x, y)) hit = &o;  // later in drawing order lies on top
    }
    for (auto& c : o.children()) self(self, *c);
  };
  visit(visit, *root_);
  return hit;
}

}  // namespace engine
