// A screenshot run: a fixed number of frames at a fixed step, taps and a resize on cue, then the
// last frame written as a PNG. Nothing waits on the clock, so it comes out the same every time.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>

#include "platform/sdl/window_loop.h"

namespace engine {
namespace {

constexpr double kScreenshotStep = 1.0 / 60.0;

bool SaveScreenshot(SDL_Renderer* renderer, const std::string& file) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  // Opaque RGB: some renderers leave the back buffer's alpha at zero.
  bool ok = shot &&
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                 shot->pitch) == 0 &&
            IMG_SavePNG(shot, file.c_str()) == 0;
  if (!ok) std::fprintf(stderr, "littlehouse: cannot write %s: %s\n", file.c_str(), SDL_GetError());
  SDL_FreeSurface(shot);
  return ok;
}

}  // namespace

int WindowLoop::Screenshot() {
  const WindowOptions& options = parts_.options;
  const int frames = std::max(1, options.frames);
  for (int i = 0; i < frames && !engine_.quitRequested(); ++i) {
    if (options.resizeWidth > 0 && i == frames / 2)
      SDL_SetWindowSize(parts_.window, options.resizeWidth, options.resizeHeight);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    UpdateView();
    if (const int k = (i - 5) / 45; i >= 5 && (i - 5) % 45 <= 1 && k < int(options.taps.size()))
      if (const SceneObject* o = engine_.Find(options.taps[size_t(k)])) {
        const Rect r = o->WorldRect();
        parts_.device.injected().push_back(
            {(i - 5) % 45 == 0 ? PointerEvent::Kind::kDown : PointerEvent::Kind::kUp, 0,
             r.x + r.w / 2, r.y + r.h / 2});
      }
    // With --autoplay, a picture of the game N frames into playing itself.
    if (autopilot_ && !autopilot_->BeforeFrame(engine_, parts_.device.injected()))
      autopilot_.reset();
    engine_.Step(kScreenshotStep);
  }
  UpdateView();
  if (AskedToTurn()) {
    turnPicture_.Draw();
  } else {
    scene_->Collect(engine_, box_);
    scene_->Draw(box_);
  }
  if (LaunchFailed(engine_)) return 2;
  return SaveScreenshot(parts_.renderer, options.screenshot) ? 0 : 1;
}

}  // namespace engine
