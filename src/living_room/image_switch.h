// The living room switches pictures by their image's enabled flag and leaves the objects shown.
#pragma once

#include "platform/scene_object.h"

namespace game {

inline void SetImageEnabled(const engine::ObjRef& object, bool enabled) {
  if (engine::SceneObject* o = object.get(); o && o->image) o->image->enabled = enabled;
}

}  // namespace game
