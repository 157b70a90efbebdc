// The start-up loader. `Control` is the name the scene data gives it.
#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/script.h"

namespace game {

// Asks for "House Scene2" (built at the end of the next frame, so the title shows first) and polls
// it once per frame until it is done. Nothing in the game starts Loading by itself: the start-up
// scene's data does.
class Control : public engine::Script {
 public:
  void Bind(engine::Binder& b) override { b.Handler("Loading", &Control::Loading); }

 private:
  void Loading();
  std::shared_ptr<const engine::SceneLoad> load_;
};

}  // namespace game
