/*
 * Paints one square sprite, centred on a cleared output, and keeps its texture from frame to
 * frame. Draw rasterizes the SVG only when there is no texture or the side has changed; Forget
 * drops the texture, so the next Draw loads it again.
 */
#include "platform/sdl/turn_picture.h"

#include <SDL_image.h>

#include <algorithm>

namespace engine {
namespace {

constexpr const char* kSprite = "turn_device";
constexpr SDL_Color kGround{255, 228, 238, 255};  // the title's pink, around the picture
constexpr float kShare = 0.8f;                    // of the screen's width

}  // namespace

TurnPicture::TurnPicture(SDL_Renderer* renderer, const AssetCatalog& assets)
    : renderer_(renderer), sprite_(assets.FindSprite(kSprite)) {}

TurnPicture::~TurnPicture() {
  Forget();
}

void TurnPicture::Forget() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureSize_ = 0;
}

void TurnPicture::Draw() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // A clip left by earlier drawing would cut the picture.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, kGround.r, kGround.g, kGround.b, kGround.a);
  SDL_RenderClear(renderer_);
  if (!sprite_ || sprite_->file.empty()) return;
  // The shorter edge counts: 1000 by 2000 gives 800. An output of size 0 still gives 1.
  const int side = std::max(1, static_cast<int>(float(std::min(w, h)) * kShare));
  if (!texture_ || textureSize_ != side) {
    Forget();
    // Rasterized at the size shown, so it is sharp on any screen.
    SDL_Surface* s = nullptr;
    if (SDL_RWops* rw = SDL_RWFromFile(sprite_->file.string().c_str(), "rb")) {
      s = IMG_LoadSizedSVG_RW(rw, side, side);
      SDL_RWclose(rw);
    }
    if (!s) return;
    texture_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (!texture_) return;
    // Recorded only once the texture exists; after a failure the next Draw tries again.
    textureSize_ = side;
  }
  const SDL_Rect dst{(w - side) / 2, (h - side) / 2, side, side};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
}

}  // namespace engine
