// Animators: each moves towards the state its parameters pick, through a short tween.
#pragma once

namespace engine {

class SceneObject;

// One frame of `dt` seconds for every animator under `root`; a hidden one reaches its state at
// once.
void AdvanceAnimators(SceneObject& root, double dt);

}  // namespace engine
