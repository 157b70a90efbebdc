// The game-wide mute state.
#pragma once

#include "platform/script.h"

namespace game {

class SoundScript : public engine::Script {
 public:
  // True while the game's sound is muted; outlives every scene.
  static inline bool muted = false;

  void Start() override { muted = false; }
};

}  // namespace game
