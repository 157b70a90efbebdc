#include "shell/drag_copy.h"

#include "platform/engine.h"

namespace game {

void DragCopy::Bind(engine::Binder& b) {
  b.Field(parentName_, *parent_);
  b.Field("thisObj", thisObj);
}

bool DragCopy::Accepted() const {
  if (!thisObj) return false;
  for (std::string_view tag : accepted_)
    if (thisObj->tag() == tag) return true;
  return false;
}

void DragCopy::FollowPointer() {
  const engine::Vec2 p = engine().pointerPosition();
  newObj->SetPosition({p.x, p.y, 0});
}

void DragCopy::OnPointerDown() {
  if (enter) return;  // another finger on the same thing
  enter = true;
  if (!Accepted() || !*parent_) return;
  newObj = engine().Duplicate(*thisObj, **parent_).ref();
  FollowPointer();
}

void DragCopy::Update() {
  if (enter && newObj) FollowPointer();
}

void DragCopy::OnDisable() {
  // The screen went away under the copies: the one still held, and those released whose Wait
  // just ended without acting, would otherwise stay there for the next visit.
  if (newObj) engine().Destroy(*newObj);
  for (const engine::ObjRef& stranded : waiting_)
    if (stranded) engine().Destroy(*stranded);
  waiting_.clear();
}

void DragCopy::OnPointerUp() {
  if (!Accepted()) return;
  enter = false;
  if (release_ == Release::kAfterWait) {
    Wait(0.1f, newObj);
  } else if (newObj) {
    engine().Destroy(*newObj);
  }
}

void DragCopy::Wait(float waitTime, engine::ObjRef released) {
  waiting_.push_back(released);
  routine = StartRoutine(waitTime, [this, released] {
    std::erase(waiting_, released);
    if (released) engine().Destroy(*released);
  });
}

}  // namespace game
