// 2D trigger contacts: which trigger bodies overlap now, and which of those began since the last
// frame, told to both bodies' scripts once per contact.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/handle.h"
#include "platform/types.h"

namespace engine {

class SceneObject;

// Where a trigger body is: the object's own rect unless its trigger names a size, centred on it.
Rect BodyRect(const SceneObject& o);

class TriggerContacts {
 public:
  // Finds this frame's overlaps among the active trigger bodies under `root` and calls
  // OnTriggerEnter2D for those that are new.
  void Deliver(SceneObject& root);
  // A new scene starts with no contacts.
  void Clear();

 private:
  struct Contact {
    uint64_t a, b;
    auto operator<=>(const Contact&) const = default;
  };

  std::vector<Contact> contacts_, previousContacts_;
  // Reused from frame to frame, so finding contacts allocates nothing once warm.
  std::vector<SceneObject*> bodies_;
  std::vector<Rect> rects_;
  std::vector<std::pair<ObjRef, ObjRef>> begun_;
};

}  // namespace engine
