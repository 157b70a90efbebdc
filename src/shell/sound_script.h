// The game-wide mute state, and the start-up loader.
#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/script.h"

namespace game {

class SoundScript : public engine::Script {
 public:
  // True while the game's sound is muted; outlives every scene.
  static inline bool muted = false;

  void Start() override { muted = false; }
};

// Loads "House Scene2" in the background and polls it until done. Nothing in the game starts
// Loading by itself: the start-up scene's data does.
class Control : public engine::Script {
 public:
  void Bind(engine::Binder& b) override { b.Handler("Loading", &Control::Loading); }

 private:
  void Loading();
  std::shared_ptr<const engine::SceneLoad> load_;
};

}  // namespace game
