// Drag copies: press on a loose thing and a copy of it follows the finger while the thing stays
// put; the copy carries the thing's tag and trigger body to the drop targets. Five classes share
// this one implementation and differ only in the parent field, the accepted tags and the release;
// each is declared by its room, beside the table of tags it accepts (the kitchen's with their
// recipes, the living room's with its tidy items).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/script.h"

namespace game {

class DragCopy : public engine::Script {
 public:
  engine::ObjRef thisObj;

  void Bind(engine::Binder& b) override;
  void OnPointerDown() override;
  void OnPointerUp() override;
  void Update() override;
  void OnDisable() override;

 protected:
  enum class Release {
    kAfterWait,  // the copy lies still for a tenth of a second, then goes
    kAtOnce,
  };
  DragCopy(std::string_view parentName, engine::ObjRef* parent,
           std::span<const std::string_view> accepted, Release release)
      : parentName_(parentName), parent_(parent), accepted_(accepted), release_(release) {}

  // Destroys the copy released when it was started, if that still exists.
  void Wait(float waitTime, engine::ObjRef released);

 private:
  bool Accepted() const;
  void FollowPointer();

  std::string_view parentName_;
  engine::ObjRef* parent_;
  std::span<const std::string_view> accepted_;
  Release release_;
  engine::ObjRef newObj;
  bool enter = false;             // a finger holds the thing: the drag is under way
  engine::RoutineHandle routine;  // kitchen members only
  // Released copies whose Wait has not acted yet. Hiding the screen ends a Wait without acting,
  // which would strand its copy there, to touch the drop target again on the next visit; so
  // hiding destroys them, and the copy still held.
  std::vector<engine::ObjRef> waiting_;
};

}  // namespace game
