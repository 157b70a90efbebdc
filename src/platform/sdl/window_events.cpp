// What the window gathers between frames: keys, the window going away and coming back, its shape,
// a lost render device, and the fingers and mouse (handed to PointerInput).
#include <SDL.h>

#include "platform/sdl/window_loop.h"

namespace engine {
namespace {

#ifndef __EMSCRIPTEN__              // a page never waits: the browser calls the loop once per frame
constexpr Uint32 kIdleWaitMs = 16;  // an unchanged scene wakes this often for its routines
constexpr Uint32 kBackgroundWaitMs = 200;
#endif

}  // namespace

void WindowLoop::GatherEvents() {
  SDL_Event e;
#ifdef __EMSCRIPTEN__
  // The browser calls the loop once per animation frame, which paces it; a page never blocks.
  int have = SDL_PollEvent(&e);
#else
  // A still scene sleeps until something happens or its routines are due: no CPU when idle.
  int have = idle_ || background_
                 ? SDL_WaitEventTimeout(&e, background_ ? kBackgroundWaitMs : kIdleWaitMs)
                 : SDL_PollEvent(&e);
#endif
  for (; have && open_; have = SDL_PollEvent(&e)) Handle(e);
}

void WindowLoop::SetBackground(bool away) {
  if (away == background_) return;
  background_ = away;
  parts_.audio.SetPaused(away || turned_);
  if (away) {
    parts_.input.ReleaseAll();
  } else {
    lastFrame_ = SDL_GetPerformanceCounter();  // no game time passes while away
    redraw_ = true;
  }
}

void WindowLoop::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      open_ = false;
      break;
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
          e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
        engine_.PressBack();
      else if (e.key.keysym.scancode == SDL_SCANCODE_F11)
        SDL_SetWindowFullscreen(parts_.window,
                                (SDL_GetWindowFlags(parts_.window) & SDL_WINDOW_FULLSCREEN)
                                    ? 0
                                    : SDL_WINDOW_FULLSCREEN_DESKTOP);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          SetBackground(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          SetBackground(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (parts_.device.IsAndroid()) SetBackground(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (parts_.device.IsAndroid()) SetBackground(false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          UpdateView();
          redraw_ = true;
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      SetBackground(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      SetBackground(false);
      break;
    case SDL_RENDER_DEVICE_RESET:
      // Every texture is gone with the device; they load again as they are drawn.
      NewSceneRenderer();
      turnPicture_.Forget();
      redraw_ = true;
      break;
    default:
      parts_.input.Handle(e);
  }
}

}  // namespace engine
