#include "rules.h"

#include <algorithm>
#include <string>

#include "bedroom/canvas_controls.h"
#include "bedroom/collectible_hunt.h"
#include "kitchen/kitchen_controls.h"
#include "living_room/living_room_controls.h"
#include "shell/drag_copy.h"
#include "shell/scene_menu.h"

namespace monkey {
namespace {

using engine::Engine;
using engine::SceneObject;

template <class T, class F>
void EachScript(SceneObject& o, F&& f) {
  if (o.destroyed()) return;
  for (auto& s : o.scripts())
    if (auto* t = dynamic_cast<T*>(s.get())) f(*t, o);
  for (auto& c : o.children()) EachScript<T>(*c, f);
}

// Drag copies must be gone 0.1 s after their release: once no finger has been down for a few
// frames, the drag scripts in the scene are the ones it was built with.
class DragCopiesGoAway {
 public:
  std::string operator()(Engine& e, engine::HeadlessRuntime&) {
    if (&e.root() != root_) {
      root_ = &e.root();
      built_.clear();
      EachScript<game::DragCopy>(e.root(),
                                 [&](auto&, SceneObject& o) { built_.push_back(o.ref()); });
      quietFrames_ = 0;
    }
    const bool held = e.pointerHeld(0) || e.pointerHeld(1);
    quietFrames_ = held ? 0 : quietFrames_ + 1;
    if (quietFrames_ <= 8) return {};
    std::string left;
    EachScript<game::DragCopy>(e.root(), [&](auto&, SceneObject& o) {
      if (o.activeInHierarchy() && std::find(built_.begin(), built_.end(), o.ref()) == built_.end())
        left += (left.empty() ? "" : ", ") + o.Path();
    });
    return left.empty() ? std::string() : "drag copies left over after their release: " + left;
  }

 private:
  const SceneObject* root_ = nullptr;
  std::vector<engine::ObjRef> built_;
  int quietFrames_ = 0;
};

// The scene never grows without bound: a child tapping for an hour must not fill the memory.
class ObjectsBounded {
 public:
  std::string operator()(Engine& e, engine::HeadlessRuntime&) {
    if (&e.root() != root_) {
      root_ = &e.root();
      atLoad_ = e.objectCount();
    }
    // A drag copy, a clothes or scenery copy: a few dozen objects at most beyond the scene.
    if (e.objectCount() > atLoad_ + 64)
      return std::to_string(e.objectCount()) + " live objects, " + std::to_string(atLoad_) +
             " when the scene opened";
    return {};
  }

 private:
  const SceneObject* root_ = nullptr;
  size_t atLoad_ = 0;
};

// Checked from the scene's first frame on: a scene load takes effect at the end of a frame, so the
// new controller has not run when the frame that loaded it is checked.
class VolumeButtonsShowTheSoundState {
 public:
  std::string operator()(Engine& e, engine::HeadlessRuntime&) {
    if (&e.root() != root_) {
      root_ = &e.root();
      return {};
    }
    std::string broken;
    EachScript<game::SceneMenu>(e.root(), [&](game::SceneMenu& menu, SceneObject& o) {
      if (o.activeInHierarchy() && !menu.VolumeButtonShowsSoundState())
        broken = menu.className() + "'s volume button does not show the sound state";
    });
    return broken;
  }

 private:
  const SceneObject* root_ = nullptr;
};

// Exactly one screen of a scene is shown once the frame's handlers have run.
std::string OneScreenShown(Engine& e, engine::HeadlessRuntime&) {
  std::string broken;
  auto check = [&](const std::string& who, const auto& screens) {
    int shown = 0;
    std::string names;
    for (const engine::ObjRef* s : screens)
      if (*s && (*s)->activeSelf()) {
        ++shown;
        names += " " + (*s)->name();
      }
    if (shown != 1) broken = who + " shows " + std::to_string(shown) + " screens:" + names;
  };
  EachScript<game::KitchenControls>(
      e.root(), [&](game::KitchenControls& k, SceneObject&) { check("the kitchen", k.screens()); });
  EachScript<game::CanvasControls>(
      e.root(), [&](game::CanvasControls& c, SceneObject&) { check("the bedroom", c.screens()); });
  return broken;
}

std::string CountersInRange(Engine& e, engine::HeadlessRuntime&) {
  const int tidied = game::LivingRoomControls::itemsCount;
  if (tidied < 0 || tidied > game::LivingRoomControls::kItems)
    return "LivingRoomControls.itemsCount is " + std::to_string(tidied);
  std::string broken;
  EachScript<game::CollectibleHunt>(e.root(), [&](game::CollectibleHunt& h, SceneObject&) {
    if (h.found() < 0 || h.found() > game::CollectibleHunt::kCollectibles)
      broken = h.className() + ".noOfClicks is " + std::to_string(h.found());
  });
  return broken;
}

// A sound belongs to an active object of the scene; only a click (shorter than half a second) may
// ring out over the scene change or the hide that its tap caused.
std::string SoundsBelongToShownObjects(Engine& e, engine::HeadlessRuntime& runtime) {
  std::vector<uint64_t> owned;
  auto walk = [&](auto& self, SceneObject& o) -> void {
    if (!o.activeInHierarchy()) return;
    for (const engine::AudioSource& a : o.audio) owned.push_back(a.id);
    for (auto& c : o.children()) self(self, *c);
  };
  walk(walk, e.root());
  std::string broken;
  runtime.EachVoice([&](uint64_t source, const engine::Clip& clip) {
    if (clip.seconds >= 0.5 && std::find(owned.begin(), owned.end(), source) == owned.end())
      broken = clip.name + " sounds, but no shown object of \"" + e.sceneName() + "\" plays it";
  });
  return broken;
}

std::string AtMostOneScenery(Engine& e, engine::HeadlessRuntime&) {
  for (std::string_view tag : {game::kClothesTag, game::kPoolTag}) {
    const size_t n = e.FindAllWithTag(tag).size();
    if (n > 1) return std::to_string(n) + " objects tagged \"" + std::string(tag) + "\" are shown";
  }
  return {};
}

}  // namespace

std::vector<Invariant> GameRules() {
  return {OneScreenShown,
          CountersInRange,
          AtMostOneScenery,
          SoundsBelongToShownObjects,
          DragCopiesGoAway{},
          ObjectsBounded{},
          VolumeButtonsShowTheSoundState{}};
}

}  // namespace monkey
