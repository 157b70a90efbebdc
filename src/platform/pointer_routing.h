// Pointer routing: a press goes to the topmost object that catches the pointer, its release to
// the object that was pressed wherever the pointer is then, and a tap to a button when its press
// and release both fall on it.
#pragma once

#include <vector>

#include "platform/handle.h"
#include "platform/platform.h"
#include "platform/types.h"

namespace engine {

class Engine;
class SceneObject;

class PointerRouter {
 public:
  // This frame's events, in the order they happened.
  void Deliver(const std::vector<PointerEvent>& events, Engine& engine);
  // A new scene starts with no pointer held on any of its objects.
  void Clear() { presses_.clear(); }

  Vec2 position() const { return position_; }
  bool primaryPressedThisFrame() const { return primaryPressed_; }
  bool held(int pointer) const;
  bool anyHeld() const { return !presses_.empty(); }
  // A finger pressed this object and has not lifted.
  bool pressing(const SceneObject& o) const;
  // Any finger went down this frame.
  bool pressedThisFrame() const { return pressed_; }

 private:
  void Down(const PointerEvent& e, Engine& engine);
  void Up(const PointerEvent& e, Engine& engine);

  struct Press {
    int pointer;
    ObjRef target;  // none when the press fell on nothing
  };
  std::vector<Press> presses_;
  Vec2 position_;
  bool primaryPressed_ = false;
  bool pressed_ = false;
};

}  // namespace engine
