/*
 * Keeps one node of the scene tree: its shown state, its place among its siblings, where it is
 * drawn, and the animator parameters that pick its state. Active state, world position, scale and
 * path are worked out from the ancestors on each call, so moving or hiding a parent needs no
 * update below it. Hiding and destroying run down the children instead, to stop sounds and raise
 * deactivations_. Parents own their children, and AdoptChild and ReleaseChild keep parent_ in step
 * with that ownership.
 */
#include "platform/scene_object.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/script.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(engine), table_(&engine.objects()), name_(std::move(name)) {
  id_ = engine.objects().Add(this);
}

// Engine::Destroy has already removed the id of an object it took out, so for such an object this
// is a second Remove of the same id, and Remove must accept it.
SceneObject::~SceneObject() {
  // Sounds went when the object was marked destroyed (a scene load, a destroy, the engine's end).
  engine_.objects().Remove(id_);
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_ || o->destroyed_) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (active_ == active) return;
  const bool wasActive = activeInHierarchy();
  active_ = active;
  // An object under a hidden parent is already inactive, so its scripts get no second OnDisable.
  // The observer below hears of the changed flag either way.
  if (wasActive && !active) StopBeingActive();
  if (EngineObserver* obs = engine_.observer()) obs->OnShowHide(*this, active);
}

void SceneObject::StopBeingActive() {
  // Everything below stops being active: their routines must end, even if shown again.
  std::vector<SceneObject*> stack{this};
  // The handle guards the raw script pointer: when one OnDisable destroys an object still in this
  // list, its ref tests false and its script is skipped.
  std::vector<std::pair<ObjRef, Script*>> told;
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    ++o->deactivations_;
    o->StopSounds();
    for (auto& s : o->scripts_)
      if (s->started_) told.emplace_back(o->ref(), s.get());
    for (auto& c : o->children_)
      if (c->active_) stack.push_back(c.get());
  }
  // Told after the walk, so a script may hide or destroy things without breaking it.
  for (auto& [ref, script] : told)
    if (ref) script->OnDisable();
}

int SceneObject::siblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return static_cast<int>(i);
  return -1;
}

void SceneObject::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  const int from = siblingIndex();
  const int to = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
  if (from == to) return;
  auto moving = std::move(s[static_cast<size_t>(from)]);
  // The index counts in the list without the moving object, which makes it the final index: moving
  // A from 0 to 2 in A B C D leaves B C D, then gives B C A D.
  s.erase(s.begin() + from);
  s.insert(s.begin() + to, std::move(moving));
}

SceneObject* SceneObject::Child(std::string_view name) const {
  for (auto& c : children_)
    if (!c->destroyed_ && c->name_ == name) return c.get();
  return nullptr;
}

std::string SceneObject::Path() const {
  if (!parent_) return {};
  std::string up = parent_->Path();
  return up.empty() ? name_ : up + "/" + name_;
}

// x and y add up through the ancestors; z stays the object's own, and no parent's scale or
// rotation moves a child.
Vec3 SceneObject::position() const {
  Vec3 p = localPosition;
  if (parent_) {
    const Vec3 pp = parent_->position();
    p.x += pp.x;
    p.y += pp.y;
  }
  return p;
}

void SceneObject::SetPosition(Vec3 world) {
  const Vec3 pp = parent_ ? parent_->position() : Vec3{};
  localPosition = {world.x - pp.x, world.y - pp.y, world.z};
}

float SceneObject::DrawScale() const {
  float s = animator ? animator->scale : 1.0f;
  if (parent_) s *= parent_->DrawScale();
  return s;
}

float SceneObject::DrawRotation() const {
  return animator && animator->Current() && animator->Current()->rotation ? animator->rotation
                                                                          : rotation.ZDegrees();
}

Rect SceneObject::WorldRect() const {
  Vec3 p = position();
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o->animator) {
      p.x += o->animator->offset.x;
      p.y += o->animator->offset.y;
    }
  const float s = DrawScale();
  return Rect::Centered(p.x, p.y, size.x * s, size.y * s);
}

Script& SceneObject::AddScript(std::unique_ptr<Script> script) {
  script->object_ = this;
  scripts_.push_back(std::move(script));
  return *scripts_.back();
}

bool SceneObject::DrawsImage() const {
  if (!image || !image->enabled || !image->sprite) return false;
  if (!image->conditional) return true;
  const SceneObject* other = image->shownWhile.get();
  if (!other) return false;
  // With a parameter named, only the other object's animator counts, so the picture can be drawn
  // while that object is hidden.
  if (!image->shownWhileParam.empty())
    return other->animator && other->animator->GetBool(image->shownWhileParam);
  return other->activeInHierarchy() && other->image && other->image->enabled;
}

void SceneObject::SetNativeSize() {
  if (image && image->sprite)
    size = {static_cast<float>(image->sprite->width), static_cast<float>(image->sprite->height)};
}

SceneObject& SceneObject::AdoptChild(std::unique_ptr<SceneObject> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

std::unique_ptr<SceneObject> SceneObject::ReleaseChild(SceneObject* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == child) {
      auto owned = std::move(*it);
      children_.erase(it);
      owned->parent_ = nullptr;
      return owned;
    }
  return nullptr;
}

void SceneObject::MarkDestroyed() {
  StopSounds();
  destroyed_ = true;
  ++deactivations_;
  for (auto& c : children_) c->MarkDestroyed();
}

// --- Animator ---

bool Animator::GetBool(std::string_view name) const {
  for (auto& [k, v] : params)
    if (k == name) return v;
  return false;
}

bool Animator::HasParam(std::string_view name) const {
  for (auto& p : params)
    if (p.first == name) return true;
  return false;
}

void Animator::SetBool(std::string_view name, bool value) {
  for (auto& [k, v] : params)
    if (k == name) {
      // Compared before the value is overwritten, so setting the same value again does not mark
      // the animator dirty.
      if (v != value) dirty = true;
      v = value;
      return;
    }
  params.emplace_back(std::string(name), value);
  dirty = true;
}

const SceneObject* FindSameSprite(const SceneObject& image, const SceneObject& parent) {
  if (!image.image || !image.image->sprite) return nullptr;
  const SceneObject* found = nullptr;
  auto visit = [&](auto& self, const SceneObject& o) -> void {
    if (found || !o.activeInHierarchy()) return;
    if (&o != &image && o.image && o.image->sprite == image.image->sprite) {
      found = &o;
      return;
    }
    for (auto& c : o.children()) self(self, *c);
  };
  for (auto& c : parent.children()) visit(visit, *c);
  return found;
}

// The first state in list order whose conditions all hold wins, so a state with an empty 'when'
// shuts out those after it. A parameter never set counts as false: a condition 'open: false' holds
// before any SetBool.
const AnimatorState* Animator::Current() const {
  for (const AnimatorState& s : states) {
    bool all = true;
    for (auto& [k, v] : s.when) all = all && GetBool(k) == v;
    if (all) return &s;
  }
  return nullptr;
}

}  // namespace engine
