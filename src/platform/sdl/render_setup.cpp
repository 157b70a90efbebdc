#include "platform/sdl/render_setup.h"

#include <cstring>
#include <string>

namespace engine {
namespace {

SDL_Renderer* Create(SDL_Window* window, int index) {
  SDL_Renderer* r = SDL_CreateRenderer(window, index, SDL_RENDERER_PRESENTVSYNC);
  return r ? r : SDL_CreateRenderer(window, index, 0);
}

int DriverIndex(const char* name) {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
  }
  return -1;
}

// Whether a GL renderer draws through a rasterizer on the CPU. Its context is current right
// after it is made.
bool OnSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string gl(reinterpret_cast<const char*>(name));
  return gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos;
}

// A GPU driver compiles a shader variant the first time a combination of blending, colour and
// alpha modulation and rotation is drawn; drawn once here, no compile lands in the middle of
// the game.
void WarmUp(SDL_Renderer* renderer) {
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 8, 8);
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Texture* tex = pixels ? SDL_CreateTextureFromSurface(renderer, pixels) : nullptr;
  if (target && tex && SDL_SetRenderTarget(renderer, target) == 0) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    const SDL_FRect dst{0, 0, 8, 8};
    for (const SDL_ScaleMode scale : {SDL_ScaleModeLinear, SDL_ScaleModeNearest})
      for (const double angle : {0.0, 30.0})
        for (const Uint8 mod : {Uint8(255), Uint8(128)}) {
          SDL_SetTextureScaleMode(tex, scale);
          SDL_SetTextureColorMod(tex, mod, 255, 255);
          SDL_SetTextureAlphaMod(tex, mod);
          SDL_RenderCopyExF(renderer, tex, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
        }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 40, 30, 60, 150);
    SDL_RenderFillRectF(renderer, &dst);
    SDL_RenderFlush(renderer);
    SDL_SetRenderTarget(renderer, nullptr);
  }
  SDL_DestroyTexture(tex);
  SDL_FreeSurface(pixels);
  SDL_DestroyTexture(target);
}

}  // namespace

SDL_Renderer* CreateGameRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = Create(window, -1);
  // A driver asked for by name is kept as it is.
  if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && OnSoftwareGl(renderer)) {
    const int software = DriverIndex("software");
    if (software >= 0) {
      SDL_DestroyRenderer(renderer);
      // The window's own framebuffer, not a texture of yet another renderer.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer = Create(window, software);
      if (!renderer) renderer = Create(window, -1);
      return renderer;
    }
  }
  if (renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED))
      WarmUp(renderer);
  }
  return renderer;
}

}  // namespace engine
