#include "platform/sdl/standing_turn.h"

#include <cmath>

#include "platform/sdl/turned_copy.h"

namespace engine {
namespace {

// Room around the turned picture for SDL's rounding of its size.
constexpr int kTurnMargin = 8;

}  // namespace

SDL_Surface* TurnedAsSdlTurnsIt(SDL_Surface& picture, const Standing& standing, SDL_Point& at) {
  const int w = int(standing.w), h = int(standing.h);
  if (picture.w != w || picture.h != h || picture.format->BytesPerPixel != 4) return nullptr;
  // SDL turns an opaque picture as one with alpha, every pixel opaque; the frame's copy would be
  // that picture with alpha too.
  SDL_Surface* from = SDL_ConvertSurfaceFormat(&picture, SDL_PIXELFORMAT_ARGB8888, 0);
  // Turned onto a clear canvas of its own, its pixels copied as they come (alpha and all): only
  // the truncated corner of the drawn rectangle and its unrounded size decide SDL's pixels, so a
  // whole-pixel corner here turns it as the frame would.
  const int side = int(std::ceil(std::hypot(float(w), float(h)))) + 2 * kTurnMargin;
  const SDL_Point corner{(side - w) / 2, (side - h) / 2};
  SDL_Surface* canvas =
      from ? SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  SDL_Renderer* turner = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
  SDL_Texture* source = turner ? SDL_CreateTextureFromSurface(turner, from) : nullptr;
  bool turned = false;
  if (source) {
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(source, SDL_ScaleModeLinear);
    const SDL_FRect dst{float(corner.x), float(corner.y), standing.w, standing.h};
    turned = SDL_RenderCopyExF(turner, source, nullptr, &dst, standing.angle, nullptr,
                               SDL_FLIP_NONE) == 0 &&
             SDL_RenderFlush(turner) == 0;
    SDL_DestroyTexture(source);
  }
  if (turner) SDL_DestroyRenderer(turner);
  SDL_FreeSurface(from);
  // Only its inked part is kept: the rest is clear and would paint nothing.
  SDL_Surface* inked = nullptr;
  if (turned) {
    const SDL_Rect ink =
        InkBounds({static_cast<const Uint32*>(canvas->pixels), canvas->pitch / 4, side, side});
    if (!SDL_RectEmpty(&ink) &&
        (inked = SDL_CreateRGBSurfaceWithFormat(0, ink.w, ink.h, 32, SDL_PIXELFORMAT_ARGB8888))) {
      SDL_Rect part = ink;
      SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_NONE);
      if (SDL_BlitSurface(canvas, &part, inked, nullptr) != 0) {
        SDL_FreeSurface(inked);
        inked = nullptr;
      }
      at = {ink.x - corner.x, ink.y - corner.y};
    }
  }
  SDL_FreeSurface(canvas);
  return inked;
}

}  // namespace engine
