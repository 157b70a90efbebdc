// Timed routines: each belongs to a script's object and ends without acting when that object is
// destroyed or stops being active. Run once per frame by the engine, in the order started.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/handle.h"
#include "platform/script.h"

namespace engine {

class SceneObject;

class RoutineScheduler {
 public:
  // `action` runs once after `seconds`; or `everyFrame` runs now and once per frame until it
  // returns true. Nothing is kept for an object that is not active: it would never act.
  RoutineHandle Start(SceneObject& owner, double now, int64_t frame, float seconds,
                      std::function<void()> action, std::function<bool()> everyFrame);
  // Ends the routine without acting; a handle of a routine that already ended does nothing.
  void Cancel(RoutineHandle handle);
  // Routines whose wait is over, in the order they were started; never in the frame that started
  // them, even for a wait of 0, so a routine always lets one frame be seen.
  void Run(double now, int64_t frame);
  void Clear() { routines_.clear(); }
  size_t pending() const { return routines_.size(); }

 private:
  struct Routine {
    uint64_t id;
    ObjRef owner;  // none once the routine has ended
    uint32_t activation;
    double due;
    int64_t startFrame;
    std::function<void()> action;
    std::function<bool()> everyFrame;
  };
  static bool Alive(const Routine& r);

  std::vector<Routine> routines_;
  uint64_t ids_ = 0;
};

}  // namespace engine
