// A picture standing turned (the living room's crooked painting) on the software renderer: SDL
// turns it once, with its filter, into a picture of its own, which every frame then copies as it
// is. Turned anew, it held the room's first frame at 3840x2160 some 5-9 ms.
#include <cmath>

#include "platform/sdl/changed_area.h"
#include "platform/sdl/renderer.h"

namespace engine {
namespace {

// Room around the drawn rectangle for SDL's rounding of the turned one.
constexpr int kTurnMargin = 8;

}  // namespace

bool SceneRenderer::DrawStanding(const Item& item, const Look& look) {
  SizedTexture* entry = EntryOf(look);
  if (!entry || look.cropped || !TurnStanding(*entry, look)) return false;
  const SizedTexture::Standing& s = entry->standing;
  int w = 0, h = 0;
  SDL_QueryTexture(s.texture, nullptr, nullptr, &w, &h);
  const SDL_Rect at{int(look.dst.x) + s.at.x, int(look.dst.y) + s.at.y, w, h};
  SDL_Rect to;
  if (!SDL_IntersectRect(&at, &drawClip_, &to)) return true;
  SDL_SetTextureColorMod(s.texture, item.tint.r, item.tint.g, item.tint.b);
  SDL_SetTextureAlphaMod(s.texture, item.tint.a);
  Look turned = look;
  turned.texture = s.texture;
  // Copied blended and tinted as SDL copies the picture it turns on every frame.
  CopyPart(item, turned, {to.x - at.x, to.y - at.y, to.w, to.h}, to);
  return true;
}

bool SceneRenderer::TurnStanding(SizedTexture& entry, const Look& look) {
  SizedTexture::Standing& s = entry.standing;
  const bool same = s.angle == look.angle && s.w == look.dst.w && s.h == look.dst.h;
  if (same && s.texture) return true;
  if (!same) {
    const bool first = s.w == 0 && s.h == 0;
    if (s.texture) SDL_DestroyTexture(s.texture);
    s = {nullptr, {}, look.angle, look.dst.w, look.dst.h};
    // Turning (a tween), it is turned by SDL frame by frame, and once more only as it stands.
    if (!first) return false;
  }
  Pixels picture{nullptr, 0, 0, 0};
  if (!LockPixels(look.texture, picture)) return false;
  // Turned onto a clear canvas of its own with SDL's own turn as the frames would turn it (only
  // the truncated corner of the drawn rectangle and its unrounded size decide SDL's pixels),
  // copied as they come (alpha and all); blended later, the frame gets the pixels of SDL's copy.
  const int w = int(look.dst.w), h = int(look.dst.h);
  const int side = int(std::ceil(std::hypot(float(w), float(h)))) + 2 * kTurnMargin;
  const SDL_Point corner{(side - w) / 2, (side - h) / 2};
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* from =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint32*>(picture.row0), picture.w, picture.h,
                                         32, picture.pitch * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* turner = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
  SDL_Texture* source = turner && from ? SDL_CreateTextureFromSurface(turner, from) : nullptr;
  bool turned = false;
  if (source) {
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(source, SDL_ScaleModeLinear);
    const SDL_FRect dst{float(corner.x), float(corner.y), look.dst.w, look.dst.h};
    turned =
        SDL_RenderCopyExF(turner, source, nullptr, &dst, look.angle, nullptr, SDL_FLIP_NONE) == 0;
    SDL_RenderFlush(turner);
  }
  if (source) SDL_DestroyTexture(source);
  if (turner) SDL_DestroyRenderer(turner);
  SDL_FreeSurface(from);
  SDL_UnlockTexture(look.texture);
  // Only its inked part is kept: the rest is clear and would paint nothing.
  SDL_Texture* tex = nullptr;
  SDL_Rect ink{0, 0, 0, 0};
  if (turned) {
    ink = InkBounds({static_cast<const Uint32*>(canvas->pixels), canvas->pitch / 4, side, side});
    if (!SDL_RectEmpty(&ink) &&
        (tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 ink.w, ink.h)) &&
        SDL_UpdateTexture(
            tex, nullptr,
            static_cast<const Uint8*>(canvas->pixels) + ink.y * canvas->pitch + ink.x * 4,
            canvas->pitch) != 0) {
      SDL_DestroyTexture(tex);
      tex = nullptr;
    }
  }
  SDL_FreeSurface(canvas);
  if (!tex) return false;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  s.texture = tex;
  s.at = {ink.x - corner.x, ink.y - corner.y};
  return true;
}

void SceneRenderer::TurnStandingAhead() {
  if (!software_) return;
  for (const Item& item : items_) {
    if (!item.sprite || item.turning || item.scaling || !Turned(item.angle) ||
        !item.sprite->emoji.empty())
      continue;
    const SizedTexture* found = nullptr;
    SDL_Texture* tex = SpriteTexture(*item.sprite, item.rect, kLookOnly, false, &found);
    Look look{};
    look.sprite = item.sprite;
    look.texture = tex;
    look.dst = {item.rect.x, item.rect.y, item.rect.w, item.rect.h};
    look.angle = item.angle;
    if (SizedTexture* entry = tex ? EntryOf(look) : nullptr; entry && !entry->cropped)
      TurnStanding(*entry, look);
  }
}

}  // namespace engine
