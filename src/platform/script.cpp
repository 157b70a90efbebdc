#include "platform/script.h"

#include "platform/engine.h"
#include "platform/script_registry.h"

namespace engine {

Engine& Script::engine() const {
  return object_->engine();
}

RoutineHandle Script::StartRoutine(float seconds, std::function<void()> action) {
  return engine().StartRoutine(*this, seconds, std::move(action), nullptr);
}

RoutineHandle Script::StartEveryFrame(std::function<bool()> step) {
  return engine().StartRoutine(*this, 0, nullptr, std::move(step));
}

std::unique_ptr<Script> ScriptRegistry::Create(std::string_view name) const {
  auto it = factories_.find(name);
  if (it == factories_.end()) return nullptr;
  auto script = it->second();
  script->className_ = std::string(name);
  return script;
}

}  // namespace engine
