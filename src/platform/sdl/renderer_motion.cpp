// The renderer's side of motion: specks of a burst join the frame's drawing list; copies turned
// by motion are turned in one pass.
#include <algorithm>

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
    items_.push_back(
        {&emitter, box.ToWindow(s.rect), -s.angle, s.sprite, Shaded(Color{}, faded), s.angle != 0});
  }
}

bool SceneRenderer::DrawTurned(const Item& item, const Look& look) {
  SDL_Surface* canvas = canvas_;
  if (!canvas && software_)
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) canvas = SDL_GetWindowSurface(window);
  // Only where the renderer's pixels are the canvas's own: no viewport offset, no scale.
  SDL_Rect view;
  float scaleX = 0, scaleY = 0;
  SDL_RenderGetViewport(renderer_, &view);
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (!canvas || view.x != 0 || view.y != 0 || scaleX != 1 || scaleY != 1 ||
      SDL_QueryTexture(look.texture, &format, &access, &w, &h) != 0 ||
      format != SDL_PIXELFORMAT_ARGB8888 || access != SDL_TEXTUREACCESS_STREAMING)
    return false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(look.texture, nullptr, &pixels, &pitch) != 0) return false;
  SDL_RenderFlush(renderer_);  // what is drawn before it lies under it
  Pixels picture{static_cast<const Uint32*>(pixels), pitch / 4, w, h};
  // Only where the picture has ink is looked at (a confetti piece is mostly clear), found once.
  auto& sizes = sprites_.find(look.sprite)->second.sizes;
  if (const auto it =
          std::find_if(sizes.begin(), sizes.end(),
                       [&](const SizedTexture& s) { return s.texture == look.texture; });
      it != sizes.end()) {
    if (it->ink.x < 0) it->ink = InkBounds(picture);
    picture.ink = it->ink;
  }
  const bool drawn = CopyTurned(picture, *canvas, look.dst, item.angle,
                                {item.tint.r, item.tint.g, item.tint.b, item.tint.a}, drawClip_);
  SDL_UnlockTexture(look.texture);
  return drawn;
}

}  // namespace engine
