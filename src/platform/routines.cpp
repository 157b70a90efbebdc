#include "platform/routines.h"

#include "platform/scene_object.h"

namespace engine {

bool RoutineScheduler::Alive(const Routine& r) {
  SceneObject* o = r.owner.get();
  return o && o->activeInHierarchy() && o->deactivations() == r.activation;
}

RoutineHandle RoutineScheduler::Start(SceneObject& owner, double now, int64_t frame, float seconds,
                                      std::function<void()> action,
                                      std::function<bool()> everyFrame) {
  const RoutineHandle handle{++ids_};
  if (!owner.activeInHierarchy()) return handle;
  if (everyFrame && everyFrame()) return handle;  // the first step runs at once
  routines_.push_back({handle.id, owner.ref(), owner.deactivations(),
                       now + static_cast<double>(seconds), frame, std::move(action),
                       std::move(everyFrame)});
  return handle;
}

void RoutineScheduler::Cancel(RoutineHandle handle) {
  // Only marked: Run may be walking the list, and it sweeps ended routines at its end.
  for (Routine& r : routines_)
    if (r.id == handle.id) r.owner = {};
}

void RoutineScheduler::Run(double now, int64_t frame) {
  // Routines started from here on are appended and wait for a later frame.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    Routine& r = routines_[i];
    if (!r.owner) continue;  // already finished
    if (!Alive(r)) {
      r.owner = {};
      continue;
    }
    if (r.startFrame >= frame) continue;
    if (r.everyFrame) {
      // The step may start routines and grow the vector, so it is moved out while it runs and
      // moved back after, keeping whatever state it carries from one frame to the next.
      auto step = std::move(r.everyFrame);
      if (step())
        routines_[i].owner = {};
      else
        routines_[i].everyFrame = std::move(step);
      continue;
    }
    // A small tolerance so that 60 steps of 1/60 s make a whole second.
    if (now + 1e-6 < r.due) continue;
    auto action = std::move(r.action);
    r.owner = {};
    action();
  }
  std::erase_if(routines_, [](const Routine& r) { return !r.owner; });
}

}  // namespace engine
