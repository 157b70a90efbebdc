// The window's main loop: events in, one engine frame, a present only when the picture changed.
#include "platform/sdl/window_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/play/play.h"
#include "platform/read_file.h"

namespace engine {
namespace {

constexpr double kLongestStep = 0.1;  // after a hitch, game time jumps at most this far
// A held scene load builds for at most this long in one pass, so that no pass of the loop holds
// the browser's main thread (and, where it mixes there, the sound) for more than a frame or two.
constexpr double kBuildSlice = 0.008;
constexpr int kPartsPerClockReading = 8;  // a part is an object: some 10-100 us in a browser

std::string ReadAutoplay(const GameData& data) {
  // Unreadable, it plays nothing, and the autopilot says so.
  const FileText text = ReadFile(data.assetsDir / "autoplay.play", kMaxPlayFileBytes);
  if (!text) SDL_Log("%s", text.error.c_str());
  return text.bytes;
}

}  // namespace

WindowLoop::WindowLoop(const WindowParts& parts, Engine& engine)
    : parts_(parts),
      engine_(engine),
      turnPicture_(parts.renderer, parts.data.assets),
      trace_(parts.renderer),
      firstFrameFile_(std::getenv("LITTLEHOUSE_FIRST_FRAME_FILE")),
      ticksPerSecond_(static_cast<double>(SDL_GetPerformanceFrequency())),
      lastFrame_(SDL_GetPerformanceCounter()) {
  surfaceRects_ = DrawsIntoWindowSurface();
  changesOnly_ = KeepsDrawing();
  NewSceneRenderer();
  UpdateView();
  if (parts.options.autoplay) autopilot_.emplace(ReadAutoplay(parts.data));
}

void WindowLoop::NewSceneRenderer() {
  scene_.emplace(parts_.renderer, parts_.data.picturesDir, parts_.pictures);
  scene_->DrawChangesOnly(changesOnly_);
  if (parts_.ahead) scene_->Adopt(std::exchange(*parts_.ahead, {}));
  if (FreshPages* pages = parts_.framebuffer) scene_->BeforePainting([pages] { pages->Wait(); });
}

int WindowLoop::Run() {
#ifdef __EMSCRIPTEN__
  return RunInBrowser();
#else
  while (open_ && !engine_.quitRequested())
    if (!Iterate()) break;
  if (!laterError_.empty()) {
    std::fprintf(stderr, "littlehouse: %s\n", laterError_.c_str());
    return 2;
  }
  return LaunchFailed(engine_) ? 2 : 0;
#endif
}

// In a browser a scene asked for in a frame is built in the next animation frame, by itself: the
// frame that asked goes to the screen first (its loading picture), and no one task holds both.
#ifdef __EMSCRIPTEN__
constexpr bool kBuildsApart = true;
#else
constexpr bool kBuildsApart = false;
#endif

bool WindowLoop::Iterate() {
  // The new scene as built, as a frame's end leaves it: its pictures are asked for now, those
  // its first frames hide among them (a frame that shows them later would decode them itself).
  // In a pass of its own when the build's last part took the pass's time.
  if (builtToShow_) {
    builtToShow_ = false;
    PresentIfChanged(SDL_GetPerformanceCounter());
    return true;
  }
  if (engine_.loadHeld()) {
    // The scene is built over as many passes as it takes, the frame that asked for it showing
    // meanwhile; the game's next frame waits for the last part. The clock is read every few
    // parts: in a browser each reading is a call out to JavaScript.
    const Uint64 until =
        SDL_GetPerformanceCounter() + static_cast<Uint64>(kBuildSlice * ticksPerSecond_);
    int parts = 0;
    if (!engine_.CarryOutLoad([&parts, until] {
          return ++parts % kPartsPerClockReading != 0 || SDL_GetPerformanceCounter() < until;
        }))
      return true;
    AfterStep();
    if (SDL_GetPerformanceCounter() < until)
      PresentIfChanged(SDL_GetPerformanceCounter());
    else
      builtToShow_ = true;
    return true;
  }
  // Between frames, at the start of the next rather than the end of the last: a browser puts a
  // frame on screen only once the task that drew it ends (the hub's file, read at the end of the
  // title's first frame, held it up 10-25 ms).
  ReadLaterScenes();
  GatherEvents();
  if (!open_) return false;
  if (background_) return true;

  const Uint64 now = SDL_GetPerformanceCounter();
  if (ShowTurnPicture(now)) return true;
  const double dt = std::min(kLongestStep, double(now - lastFrame_) / ticksPerSecond_);
  lastFrame_ = now;
  if (autopilot_ && !autopilot_->BeforeFrame(engine_, parts_.device.injected())) {
    if (!autopilot_->problem().empty()) SDL_Log("%s", autopilot_->problem().c_str());
    autopilot_.reset();
  }
  if (kBuildsApart)
    engine_.StepHoldingLoad(dt);
  else
    engine_.Step(dt);
  AfterStep();
  PresentIfChanged(now);
  return true;
}

void WindowLoop::AfterStep() {
  if (engine_.lastLoadError() != reportedError_) {
    reportedError_ = engine_.lastLoadError();
    if (!reportedError_.empty()) SDL_Log("A scene failed to load: %s", reportedError_.c_str());
  }
  UpdateView();  // a new scene may be wider
}

}  // namespace engine
