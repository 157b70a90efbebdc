/*
 * Passes a script's routine calls to its engine under the script's own object, and stamps scripts
 * made by name with their class name and factory, from which duplicates are made.
 */
#include "platform/script.h"

#include "platform/engine.h"
#include "platform/script_registry.h"

namespace engine {

// `object_` is still null while a script is constructed, so its constructor must not call this or
// start routines.
Engine& Script::engine() const {
  return object_->engine();
}

RoutineHandle Script::StartRoutine(float seconds, std::function<void()> action) {
  Engine& e = engine();
  return e.routines_.Start(*object_, e.time(), e.frame(), seconds, std::move(action), nullptr);
}

RoutineHandle Script::StartEveryFrame(std::function<bool()> step) {
  Engine& e = engine();
  return e.routines_.Start(*object_, e.time(), e.frame(), 0, nullptr, std::move(step));
}

void Script::StopRoutine(RoutineHandle handle) {
  engine().routines_.Cancel(handle);
}

std::unique_ptr<Script> Script::NewOfSameClass() const {
  if (!factory_) return nullptr;
  std::unique_ptr<Script> made = factory_();
  made->className_ = className_;
  // Handed on so that a duplicate can itself be duplicated.
  made->factory_ = factory_;
  return made;
}

std::unique_ptr<Script> ScriptRegistry::Create(std::string_view name) const {
  auto it = factories_.find(name);
  if (it == factories_.end()) return nullptr;
  auto script = it->second();
  script->className_ = std::string(name);
  script->factory_ = it->second;
  return script;
}

}  // namespace engine
