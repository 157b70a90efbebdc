// The software renderer's pictures with alpha painted by the game straight onto the window's
// pixels: turned by motion (renderer_motion.cpp), copied straight at their own size, or standing
// turned, from the picture turned once.
#include <algorithm>

#include "platform/sdl/changed_area.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/straight_copy.h"

namespace engine {

SDL_Surface* SceneRenderer::Canvas() const {
  SDL_Surface* canvas = canvas_;
  if (!canvas && software_)
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) canvas = SDL_GetWindowSurface(window);
  // Only where the renderer's pixels are the canvas's own: no viewport offset, no scale.
  SDL_Rect view;
  float scaleX = 0, scaleY = 0;
  SDL_RenderGetViewport(renderer_, &view);
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  return canvas && view.x == 0 && view.y == 0 && scaleX == 1 && scaleY == 1 ? canvas : nullptr;
}

bool SceneRenderer::LockPixels(SDL_Texture* texture, Pixels& picture) {
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
      format != SDL_PIXELFORMAT_ARGB8888 || access != SDL_TEXTUREACCESS_STREAMING)
    return false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  SDL_RenderFlush(renderer_);  // what is drawn before it lies under it
  picture = {static_cast<const Uint32*>(pixels), pitch / 4, w, h};
  return true;
}

SceneRenderer::SizedTexture* SceneRenderer::EntryOf(const Look& look) {
  const auto t = sprites_.find(look.sprite);
  if (t == sprites_.end()) return nullptr;
  auto& sizes = t->second.sizes;
  const auto it = std::find_if(sizes.begin(), sizes.end(),
                               [&](const SizedTexture& s) { return s.texture == look.texture; });
  return it == sizes.end() ? nullptr : &*it;
}

bool SceneRenderer::InkedBoundsOf(const Item& item, const Look& look, SDL_Rect& bounds) {
  if (!software_ || look.cropped) return false;
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (SDL_QueryTexture(look.texture, &format, &access, &w, &h) != 0) return false;
  const bool moved = Moved(item, look, w, h);
  SDL_Surface* canvas = Canvas();
  SizedTexture* entry = EntryOf(look);
  // As DrawSprite and DrawMoved decide who paints it; a big, mostly clear picture changes where
  // its inked parts lie and is not looked through again.
  if (!canvas || canvas->format->format != SDL_PIXELFORMAT_RGB888 || !entry ||
      !entry->inked.empty() || format != SDL_PIXELFORMAT_ARGB8888 ||
      access != SDL_TEXTUREACCESS_STREAMING ||
      (!moved && (look.angle != 0 || int(look.dst.w) != w || int(look.dst.h) != h)))
    return false;
  Pixels picture{nullptr, 0, w, h};
  if (entry->ink.x < 0) {
    if (!LockPixels(look.texture, picture)) return false;
    entry->ink = InkBounds(picture);
    SDL_UnlockTexture(look.texture);
  }
  picture.ink = entry->ink;
  if (moved) {
    bounds = InkedBounds(picture, look.dst, look.angle);
  } else {
    bounds = entry->ink;
    bounds.x += int(look.dst.x), bounds.y += int(look.dst.y);
  }
  return true;
}

void SceneRenderer::CopyPart(const Item& item, const Look& look, const SDL_Rect& from,
                             const SDL_Rect& to) {
  Pixels picture{nullptr, 0, 0, 0};
  SDL_Surface* canvas = Canvas();
  if (canvas && LockPixels(look.texture, picture)) {
    const bool drawn =
        CopyStraight(picture, from, *canvas, {to.x, to.y},
                     {item.tint.r, item.tint.g, item.tint.b, item.tint.a}, drawClip_);
    SDL_UnlockTexture(look.texture);
    if (drawn) return;
  }
  SDL_RenderCopy(renderer_, look.texture, &from, &to);
}

double SceneRenderer::StandingAngle(const Item& item) {
  return item.sprite && item.sprite->emoji.empty() && !item.turning && !item.scaling &&
                 Turned(item.angle)
             ? item.angle
             : 0;
}

bool SceneRenderer::DrawStanding(const Item& item, const Look& look) {
  const SizedTexture* entry = EntryOf(look);
  if (!entry || !entry->turned || look.cropped || entry->standing.angle != StandingAngle(item) ||
      entry->standing.w != look.dst.w || entry->standing.h != look.dst.h)
    return false;
  int w = 0, h = 0;
  SDL_QueryTexture(entry->turned, nullptr, nullptr, &w, &h);
  const SDL_Rect at{int(look.dst.x) + entry->turnedAt.x, int(look.dst.y) + entry->turnedAt.y, w, h};
  // SDL truncates where its turned picture goes, toward zero: near or past the canvas's top or
  // left edge that is not where it lies turned alone.
  constexpr int kRounding = 8;
  if (at.x < kRounding || at.y < kRounding) return false;
  SDL_Rect to;
  if (!SDL_IntersectRect(&at, &drawClip_, &to)) return true;
  SDL_SetTextureColorMod(entry->turned, item.tint.r, item.tint.g, item.tint.b);
  SDL_SetTextureAlphaMod(entry->turned, item.tint.a);
  Look turned = look;
  turned.texture = entry->turned;
  // Blended and tinted as SDL blends the picture it turns.
  CopyPart(item, turned, {to.x - at.x, to.y - at.y, to.w, to.h}, to);
  return true;
}

const std::vector<SDL_Rect>* SceneRenderer::InkedPartsOf(const Look& look) const {
  if (!look.texture || Turned(look.angle)) return nullptr;
  const auto t = sprites_.find(look.sprite);
  if (t == sprites_.end()) return nullptr;
  const auto it = std::find_if(t->second.sizes.begin(), t->second.sizes.end(),
                               [&](const SizedTexture& s) { return s.texture == look.texture; });
  // Only a straight copy at the texture's own size leaves the same pixels drawn in parts.
  int w = 0, h = 0;
  if (it == t->second.sizes.end() || it->inked.empty() ||
      SDL_QueryTexture(look.texture, nullptr, nullptr, &w, &h) != 0)
    return nullptr;
  if (it->cropped) w = it->w, h = it->h;
  return int(look.dst.w) == w && int(look.dst.h) == h ? &it->inked : nullptr;
}

bool SceneRenderer::DrawInkedParts(const Item& item, const Look& look) {
  const std::vector<SDL_Rect>* inked = InkedPartsOf(look);
  if (!inked) return false;
  // The parts are the texture's pixels, which begin where the part it holds does.
  const int x = int(look.dst.x) + look.part.x, y = int(look.dst.y) + look.part.y;
  for (const SDL_Rect& part : *inked) {
    const SDL_Rect to{x + part.x, y + part.y, part.w, part.h};
    if (SDL_HasIntersection(&to, &drawClip_)) CopyPart(item, look, part, to);
  }
  return true;
}

}  // namespace engine
