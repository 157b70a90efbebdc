// In a browser the page owns the loop: it calls one pass per animation frame, and the game talks
// to the page (web.h). Compiled only with emscripten.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdlib>
#include <functional>

#include "platform/sdl/web.h"
#include "platform/sdl/window_loop.h"

namespace engine {

int WindowLoop::RunInBrowser() {
  // The call below never returns: with simulate_infinite_loop it leaves this function, RunWindow
  // and main by a JavaScript exception that skips their destructors and keeps their stack
  // frames, so everything they made stays alive for the loop. That holds only while nothing
  // between main and here catches exceptions: the web build compiles main.cpp and the loop's
  // files without exception support (cmake/sources.cmake).
  static std::function<bool()> webLoop;
  webLoop = [this] {
    if (Iterate() && !engine_.quitRequested()) return true;
    // A scene file read after the first frame that cannot be used: the page's error screen, not
    // a reload into the same fault.
    if (!laterError_.empty()) {
      SDL_Log("%s", laterError_.c_str());
      std::abort();
    }
    web::Detach();
    web::GameQuit();
    return false;
  };
  web::Attach(engine_, parts_.data, [this](Vec2 p) {
    // Scene pixels -> drawable pixels -> CSS pixels of the canvas (window points).
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(parts_.renderer, &pw, &ph);
    SDL_GetWindowSize(parts_.window, &ww, &wh);
    const Rect r = box_.ToWindow({p.x, p.y, 0, 0});
    return Vec2{pw > 0 ? r.x * float(ww) / float(pw) : r.x,
                ph > 0 ? r.y * float(wh) / float(ph) : r.y};
  });
  // The page says when the game is away (a hidden tab, or the picture asking to turn the
  // tablet): sound and game time stop at once, and held fingers are lifted.
  web::OnAway([this](bool away) { SetBackground(away); });
  web::OnRepaintWhole([this] {
    if (held_ || shown_ == 0) return 0;
    if (scene_->drewAll()) return -1;
    scene_->RedrawAll();
    if (!scene_->Draw(box_)) return 0;
    SDL_RenderFlush(parts_.renderer);
    return 1;
  });
  emscripten_set_main_loop_arg(
      [](void*) {
        if (!webLoop()) emscripten_cancel_main_loop();
      },
      nullptr, 0, 1);
  return 0;
}

}  // namespace engine

#endif
