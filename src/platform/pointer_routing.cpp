/*
 * Turns a frame's pointer events into script calls and button taps. Deliver walks them in order; a
 * down event hit-tests the scene, stores a press that refers weakly to the object found, and calls
 * its scripts. The matching up event looks that press up by pointer number, so the release reaches
 * the same object without a new hit test. A hit test at the release point then decides only the
 * tap.
 */
#include "platform/pointer_routing.h"

#include <algorithm>

#include "platform/engine.h"

namespace engine {

bool PointerRouter::held(int pointer) const {
  for (const Press& p : presses_)
    if (p.pointer == pointer) return true;
  return false;
}

bool PointerRouter::pressing(const SceneObject& o) const {
  for (const Press& p : presses_)
    if (p.target.get() == &o) return true;
  return false;
}

void PointerRouter::Deliver(const std::vector<PointerEvent>& events, Engine& engine) {
  // The two flags cover one delivery only, so they are cleared even when no event came.
  primaryPressed_ = false;
  pressed_ = false;
  for (const PointerEvent& e : events) {
    if (e.pointer == 0) position_ = {e.x, e.y};
    switch (e.kind) {
      case PointerEvent::Kind::kDown:
        Down(e, engine);
        break;
      case PointerEvent::Kind::kMove:
        break;
      case PointerEvent::Kind::kUp:
        Up(e, engine);
        break;
    }
  }
}

void PointerRouter::Down(const PointerEvent& e, Engine& engine) {
  if (e.pointer == 0) primaryPressed_ = true;
  pressed_ = true;
  SceneObject* hit = engine.HitTest(e.x, e.y);
  // Stored even when nothing was hit, so that held and anyHeld count this finger too.
  presses_.push_back({e.pointer, hit ? hit->ref() : ObjRef()});
  if (!hit) return;
  // A script may destroy its own object: the rest of its scripts are then not told.
  const ObjRef ref = hit->ref();
  for (size_t i = 0; i < hit->scripts().size() && ref; ++i) hit->scripts()[i]->OnPointerDown();
}

void PointerRouter::Up(const PointerEvent& e, Engine& engine) {
  auto it = std::find_if(presses_.begin(), presses_.end(),
                         [&](const Press& p) { return p.pointer == e.pointer; });
  if (it == presses_.end()) return;
  const ObjRef pressed = it->target;
  // Removed before the scripts run, so they already see this pointer as lifted, and a Clear from a
  // script cannot upset the iterator.
  presses_.erase(it);
  SceneObject* target = pressed.get();
  if (!target) return;
  for (size_t i = 0; i < target->scripts().size() && pressed; ++i)
    target->scripts()[i]->OnPointerUp();
  // Fetched again because an OnPointerUp may have destroyed the object.
  target = pressed.get();
  if (target && target->button && target->button->interactable && target->activeInHierarchy() &&
      engine.HitTest(e.x, e.y) == target && target->button->onTap)
    engine.Call(*target->button->onTap);
}

}  // namespace engine
