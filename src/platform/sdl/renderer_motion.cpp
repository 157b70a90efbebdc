// The renderer's side of motion: specks of a burst join the frame's drawing list.
#include "platform/sdl/renderer.h"

namespace engine {

void SceneRenderer::AddSpecks(const SceneObject& emitter, const Letterbox& box) {
  const Burst& b = *emitter.burst;
  if (!b.Flying()) return;
  Rect rect = emitter.WorldRect();
  const Pose pose = DrawnPose(emitter, rect);
  Speck s;
  for (size_t i = 0; i < Burst::kMaxParticles && b.SpeckAt(i, rect, s); ++i) {
    Pose faded = pose;
    faded.opacity *= s.opacity;
    if (faded.opacity <= 0) continue;
    items_.push_back(
        {&emitter, box.ToWindow(s.rect), -s.angle, s.sprite, Shaded(Color{}, faded), s.angle != 0});
  }
}

}  // namespace engine
