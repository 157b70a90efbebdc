// Presenting: a frame goes to the screen only when what it shows changed, so a tablet left alone
// draws nothing; never faster than the display; the turn picture while the screen is on its side.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/layout.h"
#include "platform/sdl/window_loop.h"
#ifdef __EMSCRIPTEN__
#include "platform/sdl/web.h"
#endif

namespace engine {
namespace {

// Decoding a new scene's pictures stops after this long in a frame and goes on in the next, the
// loading picture staying on screen meanwhile. (A browser's frame that took 20 ms of it held its
// main thread 30-45 ms on a busy machine: a picture taken in is one call that cannot stop.)
constexpr double kDecodeBudget = 0.008;

// The scene files after the launch scene's: the hub's once the title shows (the manifest lists
// it right after the title), the others once the hub shows. A browser reads one a frame (each
// costs its main thread 10-30 ms); a desktop reads them all at once.
#ifdef __EMSCRIPTEN__
constexpr size_t kLaterScenesPerFrame = 1;
#else
constexpr size_t kLaterScenesPerFrame = SIZE_MAX;
#endif

// For start-up measurements (bench/startup.sh): the wall-clock time of the first frame shown.
void ReportFirstFrame(const char* file) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (FILE* f = std::fopen(file, "w")) {
    std::fprintf(f, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fclose(f);
  }
}

}  // namespace

// In a browser the page's loading screen stands in for a launch scene that asks for the next one
// ahead (the title over the hub's load) until that one's first frame: the title's picture is
// neither decoded nor drawn for the few frames it would show, and the next scene is read and
// built as if the title had shown.
bool WindowLoop::StandsInForLaunch() {
#ifdef __EMSCRIPTEN__
  if (shownOnce_ || !engine_.loadAskedAhead()) return false;
  scene_->PreloadUndrawn(engine_, box_);
  launchScene_ = engine_.sceneName();
  shownOnce_ = true;
  scene_->SetDecodeBudget(kDecodeBudget);
  return true;
#else
  return false;
#endif
}

// Higher than wide: the game waits, silent, under a picture asking for the screen to be turned.
bool WindowLoop::AskedToTurn() const {
  return layout::IsPortrait(parts_.device.ScreenWidth(), parts_.device.ScreenHeight());
}

bool WindowLoop::ShowTurnPicture(Uint64 now) {
  if (AskedToTurn() != turned_) {
    turned_ = !turned_;
    parts_.audio.SetPaused(turned_);
    parts_.input.ReleaseAll();
    redraw_ = true;
  }
  if (!turned_) return false;
  parts_.input.Take(dropped_);  // a finger on the picture plays nothing
  dropped_.clear();
  lastFrame_ = now;  // no game time passes while the screen is on its side
  idle_ = !redraw_;
  if (redraw_) {
    turnPicture_.Draw();
    SDL_RenderPresent(parts_.renderer);
#ifdef __EMSCRIPTEN__
    web::FirstFramePresented();  // the page's loading screen gives way to it
#endif
    redraw_ = false;
  }
  return true;
}

void WindowLoop::PresentIfChanged(Uint64 now) {
  const uint64_t signature = scene_->Collect(engine_, box_);
  idle_ = !redraw_ && signature == shown_;
  if (idle_) {
    held_ = false;
    scene_->Preload(engine_, box_);
    return;
  }
  if (StandsInForLaunch()) return;
  if (redraw_) scene_->RedrawAll();
  held_ = !scene_->Draw(box_);
  if (held_) return;  // the screen keeps its frame while pictures decode
  Present();
  trace_.Presented(now, engine_.sceneName());
  if (firstFrameFile_) {
    if (*firstFrameFile_) ReportFirstFrame(firstFrameFile_);
    firstFrameFile_ = nullptr;
  }
  // What the launch scene prepares (the hub's background) decodes while the other scene files
  // are read.
  if (!shownOnce_) {
    scene_->Preload(engine_, box_);
    launchScene_ = engine_.sceneName();
  }
  shownOnce_ = true;
  // The first frame shows as soon as it can; later scenes have something on screen to hold.
  scene_->SetDecodeBudget(kDecodeBudget);
#ifdef __EMSCRIPTEN__
  web::FramePresented(engine_.sceneName());
#endif
  shown_ = signature;
  redraw_ = false;
  Pace(now);
}

void WindowLoop::ReadLaterScenes() {
  SceneFiles& scenes = *parts_.data.scenes;
  if (!scenes.readError().empty()) {  // a file read on demand, for a scene asked for early
    laterError_ = scenes.readError();
    open_ = false;
    return;
  }
  // Not while a new scene's pictures decode: each file read would hold up its first frame.
  if (!shownOnce_ || held_ || !scenes.laterFiles()) return;
  // While the launch scene shows, only the file after its own (the hub's): the rooms' files
  // would hold up the hub's first frame. A scene asked for earlier reads them itself.
  if (engine_.sceneName() == launchScene_) {
    if (readForLaunch_) return;
    readForLaunch_ = true;
    if (!scenes.LoadLater(&laterError_, 1)) open_ = false;
    return;
  }
  if (!scenes.LoadLater(&laterError_, kLaterScenesPerFrame)) open_ = false;
}

// Drawing into the window's own surface, only what changed goes to the screen (at 3840x2160 the
// whole frame is 33 MB to copy).
bool WindowLoop::DrawsIntoWindowSurface() const {
#ifdef __EMSCRIPTEN__
  return false;  // the page shows whole frames
#else
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(parts_.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
         SDL_RenderGetWindow(parts_.renderer) != nullptr;
#endif
}

// A browser's WebGL canvas that keeps its drawing: each frame its GPU (on a busy machine without
// one, the browser's software GPU, while the page waits) paints only what changed; every frame of
// a room's parts popping in had cost the page's main thread some 20-60 ms painted whole.
bool WindowLoop::KeepsDrawing() const {
  if (surfaceRects_) return true;
#ifdef __EMSCRIPTEN__
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(parts_.renderer, &info) == 0 &&
         !(info.flags & SDL_RENDERER_SOFTWARE) && web::CanvasKeepsDrawing();
#else
  return false;
#endif
}

void WindowLoop::Present() {
  const std::vector<SDL_Rect>& changed = scene_->changed();
  if (scene_->drewAll() || !surfaceRects_) {
    SDL_RenderPresent(parts_.renderer);
  } else if (!changed.empty()) {
    SDL_RenderFlush(parts_.renderer);
    if (SDL_UpdateWindowSurfaceRects(parts_.window, changed.data(), int(changed.size())) != 0)
      SDL_RenderPresent(parts_.renderer);
  }
}

void WindowLoop::Pace(Uint64 now) {
#ifdef __EMSCRIPTEN__
  (void)now;  // the browser's animation frames pace drawing
#else
  // A present that returns at once did not wait for vsync (software renderers, some virtual
  // displays): never draw faster than the display shows. Spare time preloads pictures.
  const double period = parts_.framePeriod;
  double spent = double(SDL_GetPerformanceCounter() - now) / ticksPerSecond_;
  if (spent < period / 2 && scene_->Preload(engine_, box_))
    spent = double(SDL_GetPerformanceCounter() - now) / ticksPerSecond_;
  if (spent < period / 2) SDL_Delay(static_cast<Uint32>((period - spent) * 1000));
#endif
}

}  // namespace engine
