#include "platform/contacts.h"

#include <algorithm>

#include "platform/scene_object.h"
#include "platform/script.h"

namespace engine {
namespace {

uint64_t Key(ObjectTable::Id id) {
  return (uint64_t{id.index} << 32) | id.generation;
}

}  // namespace

Rect BodyRect(const SceneObject& o) {
  Rect r = o.WorldRect();
  if (o.trigger && o.trigger->size.x > 0) {
    const float s = o.DrawScale();
    r = Rect::Centered(r.x + r.w / 2, r.y + r.h / 2, o.trigger->size.x * s, o.trigger->size.y * s);
  }
  return r;
}

void TriggerContacts::Clear() {
  contacts_.clear();
  previousContacts_.clear();
}

void TriggerContacts::Deliver(SceneObject& root) {
  // Active bodies in tree order; a hidden or destroyed subtree holds none, so it is not entered.
  bodies_.clear();
  auto visit = [&](auto& self, SceneObject& o) -> void {
    if (!o.activeSelf() || o.destroyed()) return;
    if (o.trigger) bodies_.push_back(&o);
    for (auto& c : o.children()) self(self, *c);
  };
  visit(visit, root);
  std::swap(previousContacts_, contacts_);
  contacts_.clear();
  rects_.clear();
  for (SceneObject* o : bodies_) rects_.push_back(BodyRect(*o));
  // Contacts that did not exist last frame have begun; the bodies are looked up again before
  // each call, since a script may destroy or hide the other one.
  begun_.clear();
  for (size_t i = 0; i < bodies_.size(); ++i)
    for (size_t j = i + 1; j < bodies_.size(); ++j)
      if (rects_[i].Overlaps(rects_[j])) {
        const uint64_t a = Key(bodies_[i]->ref().id());
        const uint64_t b = Key(bodies_[j]->ref().id());
        const Contact c{std::min(a, b), std::max(a, b)};
        contacts_.push_back(c);
        if (!std::binary_search(previousContacts_.begin(), previousContacts_.end(), c))
          begun_.emplace_back(bodies_[i]->ref(), bodies_[j]->ref());
      }
  std::sort(contacts_.begin(), contacts_.end());  // searched next frame
  for (auto& [a, b] : begun_) {
    for (int side = 0; side < 2; ++side) {
      const ObjRef self = side == 0 ? a : b, other = side == 0 ? b : a;
      SceneObject* s = self.get();
      if (!s || !other || !s->activeInHierarchy()) continue;
      for (size_t k = 0; k < s->scripts().size() && self && other; ++k)
        s->scripts()[k]->OnTriggerEnter2D(*other);
    }
  }
}

}  // namespace engine
