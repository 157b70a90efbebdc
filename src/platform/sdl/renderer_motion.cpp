// The renderer's side of motion: specks of a burst join the frame's drawing list; copies turned
// or scaled by motion are painted in one pass.
#include <algorithm>

#include "platform/sdl/changed_area.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/turned_copy.h"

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
    items_.push_back({&emitter, box.ToWindow(s.rect), -s.angle, s.sprite, Shaded(Color{}, faded),
                      s.angle != 0, false});
  }
}

// SDL would scale such a copy with its filter into a picture of its own, then blend that (a
// kitchen's tiles growing in at 3840x2160: 35-45 ms a frame); nearest pixel, as a turned copy
// is, hardly shows while it moves.
bool SceneRenderer::Moved(const Item& item, const Look& look, int w, int h) {
  return (item.turning && Turned(look.angle)) ||
         (item.scaling && (int(look.dst.w) != w || int(look.dst.h) != h));
}

bool SceneRenderer::DrawMoved(const Item& item, const Look& look) {
  SDL_Surface* canvas = Canvas();
  Pixels picture{nullptr, 0, 0, 0};
  if (!canvas || !LockPixels(look.texture, picture)) return false;
  // Only where the picture has ink is looked at (a confetti piece is mostly clear), found once.
  if (SizedTexture* entry = EntryOf(look)) {
    if (entry->ink.x < 0) entry->ink = InkBounds(picture);
    picture.ink = entry->ink;
  }
  const bool drawn = CopyTurned(picture, *canvas, look.dst, item.angle,
                                {item.tint.r, item.tint.g, item.tint.b, item.tint.a}, drawClip_);
  SDL_UnlockTexture(look.texture);
  return drawn;
}

}  // namespace engine
