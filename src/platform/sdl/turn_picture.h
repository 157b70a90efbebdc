// The picture shown instead of the game on a screen higher than wide: a tablet turning on its
// side, no words. It goes as soon as the screen is turned back.
#pragma once

#include <SDL.h>

#include "platform/assets.h"

namespace engine {

class TurnPicture {
 public:
  TurnPicture(SDL_Renderer* renderer, const AssetCatalog& assets);
  ~TurnPicture();
  TurnPicture(const TurnPicture&) = delete;
  TurnPicture& operator=(const TurnPicture&) = delete;

  // Fills the whole output with the picture, centred.
  void Draw();
  // The renderer lost its textures (a device reset); the picture loads again when drawn.
  void Forget();

 private:
  SDL_Renderer* renderer_;
  const Sprite* sprite_;
  SDL_Texture* texture_ = nullptr;
  int textureSize_ = 0;
};

}  // namespace engine
