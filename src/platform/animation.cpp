/*
 * Runs the animators' tweens a frame at a time: a walk down the scene tree steps each object that
 * carries one, and the step blends the shown rotation, scale and offset from a snapshot towards
 * the current state's targets.
 */
#include "platform/animation.h"

#include <algorithm>

#include "platform/scene_object.h"

namespace engine {
namespace {

void StepAnimator(SceneObject& o, double dt, bool shown) {
  Animator& a = *o.animator;
  const AnimatorState* s = a.Current();
  const float targetRot = s && s->rotation ? *s->rotation : o.rotation.ZDegrees();
  const float targetScale = s && s->scale ? *s->scale : 1.0f;
  const Vec2 targetOff = s && s->offset ? *s->offset : Vec2{};
  // Starting from what is shown now lets a change in mid-tween carry on without a jump. With
  // tweenSeconds at 0 the progress starts at 1, so the division below is not reached.
  if (a.dirty) {
    a.dirty = false;
    a.fromRotation = a.rotation;
    a.fromScale = a.scale;
    a.fromOffset = a.offset;
    a.progress = a.tweenSeconds > 0 ? 0.0f : 1.0f;
    if (s && s->sprite && o.image) o.image->sprite = s->sprite;
  }
  if (!shown)
    a.progress = 1.0f;
  else if (a.progress < 1.0f)
    a.progress = std::min(1.0f, a.progress + float(dt) / a.tweenSeconds);
  // Ease out: quick to start, gentle to settle.
  const float t = 1.0f - (1.0f - a.progress) * (1.0f - a.progress);
  // Halfway along, t is 1 - 0.5 * 0.5 = 0.75: a turn from 0 to 40 degrees already shows 30.
  a.rotation = a.fromRotation + (targetRot - a.fromRotation) * t;
  a.scale = a.fromScale + (targetScale - a.fromScale) * t;
  a.offset = {a.fromOffset.x + (targetOff.x - a.fromOffset.x) * t,
              a.fromOffset.y + (targetOff.y - a.fromOffset.y) * t};
  if (s && s->rotation) o.rotation = Quat::FromZDegrees(a.rotation);
}

}  // namespace

void AdvanceAnimators(SceneObject& root, double dt) {
  // Out of view a tween would be watched by nobody: a hidden animator takes its state at once.
  auto visit = [&](auto& self, SceneObject& o, bool shown) -> void {
    shown = shown && o.activeSelf();
    if (o.animator) StepAnimator(o, dt, shown);
    for (size_t i = 0; i < o.children().size(); ++i) self(self, *o.children()[i], shown);
  };
  visit(visit, root, true);
}

}  // namespace engine
