// How long the applause lasts under the clap overlay before the game moves on. The same after a
// dish, a tidy room and a find, so every celebration feels alike.
#pragma once

namespace game {

inline constexpr float kCelebrationSeconds = 4.4f;

}  // namespace game
