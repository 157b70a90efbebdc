// The window's main loop: SDL events in, engine frames, drawing only when the picture changed.
#include "platform/sdl/window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/play/autopilot.h"
#include "platform/play/play.h"
#include "platform/read_file.h"
#include "platform/sdl/frame_trace.h"
#include "platform/sdl/heap.h"
#include "platform/sdl/input.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/render_setup.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/turn_picture.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <functional>

#include "platform/sdl/web.h"
#endif

namespace engine {
namespace {

constexpr double kScreenshotStep = 1.0 / 60.0;
constexpr double kLongestStep = 0.1;  // after a hitch, game time jumps at most this far
// Decoding a new scene's pictures stops after this long in a frame and goes on in the next, the
// loading picture staying on screen meanwhile.
constexpr double kDecodeBudget = 0.008;
#ifndef __EMSCRIPTEN__              // a page never waits: the browser calls the loop once per frame
constexpr Uint32 kIdleWaitMs = 16;  // an unchanged scene wakes this often for its routines
constexpr Uint32 kBackgroundWaitMs = 200;
#endif

class SdlDevice : public Device {
 public:
  SdlDevice(WindowAudio& audio, PointerInput& input)
      : audio_(audio), input_(input), android_(std::string(SDL_GetPlatform()) == "Android") {}

  void SetScreen(int w, int h) { width_ = w, height_ = h; }

  int ScreenWidth() const override { return width_; }
  int ScreenHeight() const override { return height_; }
  bool IsAndroid() const override { return android_; }
  void Log(std::string_view line) override {
    SDL_Log("%.*s", static_cast<int>(line.size()), line.data());
  }
  AudioDevice& Audio() override { return audio_; }
  void TakePointerEvents(std::vector<PointerEvent>& out) override {
    input_.Take(out);
    out.insert(out.end(), injected_.begin(), injected_.end());
    injected_.clear();
  }
  // The autopilot's finger, alongside the real ones.
  std::vector<PointerEvent>& injected() { return injected_; }

 private:
  WindowAudio& audio_;
  PointerInput& input_;
  std::vector<PointerEvent> injected_;
  bool android_;
  int width_ = 0, height_ = 0;
};

// Shuts the SDL libraries down after everything that used them is gone.
struct Libraries {
  ~Libraries() {
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }
};
struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// The hub failed to build in the background: the game quit rather than sit on its title.
bool LaunchFailed(const Engine& engine) {
  if (engine.launchError().empty()) return false;
  std::fprintf(stderr, "littlehouse: %s\n", engine.launchError().c_str());
  return true;
}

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

// For start-up measurements (bench/startup.sh): the wall-clock time of the first frame shown.
void ReportFirstFrame(const char* file) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (FILE* f = std::fopen(file, "w")) {
    std::fprintf(f, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fclose(f);
  }
}

std::string ReadAutoplay(const GameData& data) {
  // Unreadable, it plays nothing, and the autopilot says so.
  const FileText text = ReadFile(data.assetsDir / "autoplay.play", kMaxPlayFileBytes);
  if (!text) SDL_Log("%s", text.error.c_str());
  return text.bytes;
}

}  // namespace

int RunWindow(GameData& data, const WindowOptions& options) {
  const bool screenshot = !options.screenshot.empty();
  ReturnBigBlocksWhenFreed();
  // Touches come as finger events only, and the mouse never pretends to be a finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

  bool videoUp;
  {
    QuietStderr quiet;
    videoUp = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  if (!videoUp) {
    std::fprintf(stderr, "No display found, so the game cannot open its window (%s).\n",
                 SDL_GetError());
    return 1;
  }
  Libraries libraries;
  // Without a display SDL falls back to an invisible window; a game nobody can see would only
  // hang, unless that was asked for (screenshots, runs on a test machine).
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!screenshot && !SDL_GetHint(SDL_HINT_VIDEODRIVER) &&
      (driver == "offscreen" || driver == "dummy")) {
    std::fputs("No display found, so the game cannot open its window.\n", stderr);
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  if (TTF_Init() != 0) SDL_Log("Text is not available: %s", TTF_GetError());

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<SDL_Window, WindowDeleter> window(
      SDL_CreateWindow("Little House", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       options.width, options.height, flags));
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  if (window) renderer.reset(CreateGameRenderer(window.get()));
  if (!renderer) {
    std::fprintf(stderr, "No display found, so the game cannot open its window (%s).\n",
                 SDL_GetError());
    return 1;
  }
  SDL_DisplayMode mode{};
  const int refresh =
      SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window.get())), &mode) == 0 &&
              mode.refresh_rate > 0
          ? mode.refresh_rate
          : 60;
  const double framePeriod = 1.0 / refresh;

  // A screenshot is a picture, not a performance: no sound card is touched for it.
  std::unique_ptr<WindowAudio> audio = screenshot ? SilentAudio() : OpenAudio();
#ifdef __EMSCRIPTEN__
  audio = web::TracedAudio(std::move(audio));
#endif
  PointerInput input;
  SdlDevice device(*audio, input);
  std::optional<SceneRenderer> scene(std::in_place, renderer.get(), data.picturesDir);

  Letterbox box;
  Engine* laidOut = nullptr;  // the engine, once it has a scene to lay out again
  // The window's shape now: a resize, a rotation or full screen re-lays the open scene before the
  // next frame is drawn.
  auto updateView = [&]() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer.get(), &pw, &ph);
    SDL_GetWindowSize(window.get(), &ww, &wh);
    device.SetScreen(pw, ph);
    if (laidOut) laidOut->FitScreen();
    box = laidOut
              ? Letterbox::Fit(laidOut->sceneWidth(), laidOut->sceneHeight(), float(pw), float(ph))
              : Letterbox{};
    input.SetView(box, ww, wh, pw, ph);
  };
  updateView();

  Engine engine(device, data.assets, *data.scenes);
  engine.SetProgress(options.progress);
  // Screenshots must come out the same every time; play must not.
  engine.random().Seed(
      screenshot
          ? 1
          : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  std::string error;
  if (!engine.OpenScene(options.scene.empty() ? data.launchScene() : options.scene, &error)) {
    std::fprintf(stderr, "littlehouse: %s\n", error.c_str());
    return 2;
  }
  laidOut = &engine;
  updateView();
  TurnPicture turnPicture(renderer.get(), data.assets);
  // Higher than wide: the game waits, silent, under a picture asking for the screen to be turned.
  auto askedToTurn = [&] {
    return layout::IsPortrait(device.ScreenWidth(), device.ScreenHeight());
  };
  std::optional<Autopilot> autopilot;
  if (options.autoplay) autopilot.emplace(ReadAutoplay(data));

  if (screenshot) {
    const int frames = std::max(1, options.frames);
    for (int i = 0; i < frames && !engine.quitRequested(); ++i) {
      if (options.resizeWidth > 0 && i == frames / 2)
        SDL_SetWindowSize(window.get(), options.resizeWidth, options.resizeHeight);
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
      updateView();
      if (const int k = (i - 5) / 45; i >= 5 && (i - 5) % 45 <= 1 && k < int(options.taps.size()))
        if (const SceneObject* o = engine.Find(options.taps[size_t(k)])) {
          const Rect r = o->WorldRect();
          device.injected().push_back(
              {(i - 5) % 45 == 0 ? PointerEvent::Kind::kDown : PointerEvent::Kind::kUp, 0,
               r.x + r.w / 2, r.y + r.h / 2});
        }
      // With --autoplay, a picture of the game N frames into playing itself.
      if (autopilot && !autopilot->BeforeFrame(engine, device.injected())) autopilot.reset();
      engine.Step(kScreenshotStep);
    }
    updateView();
    if (askedToTurn()) {
      turnPicture.Draw();
    } else {
      scene->Collect(engine, box);
      scene->Draw(box);
    }
    if (LaunchFailed(engine)) return 2;
    return SaveScreenshot(renderer.get(), options.screenshot) ? 0 : 1;
  }

  bool open = true, background = false, redraw = true, idle = false, turned = false;
  std::vector<PointerEvent> dropped;
  uint64_t shown = 0;  // signature of the frame on screen
  const char* firstFrameFile = std::getenv("LITTLEHOUSE_FIRST_FRAME_FILE");
  FrameTrace trace(renderer.get());
  std::string reportedError;
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 lastFrame = SDL_GetPerformanceCounter();

  auto setBackground = [&](bool away) {
    if (away == background) return;
    background = away;
    audio->SetPaused(away || turned);
    if (away) {
      input.ReleaseAll();
    } else {
      lastFrame = SDL_GetPerformanceCounter();  // no game time passes while away
      redraw = true;
    }
  };
  auto handle = [&](const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
            e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
          engine.PressBack();
        else if (e.key.keysym.scancode == SDL_SCANCODE_F11)
          SDL_SetWindowFullscreen(window.get(),
                                  (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN)
                                      ? 0
                                      : SDL_WINDOW_FULLSCREEN_DESKTOP);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            setBackground(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            setBackground(false);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (device.IsAndroid()) setBackground(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (device.IsAndroid()) setBackground(false);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED:
            updateView();
            redraw = true;
            break;
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        setBackground(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        setBackground(false);
        break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone with the device; they load again as they are drawn.
        scene.emplace(renderer.get(), data.picturesDir);
        turnPicture.Forget();
        redraw = true;
        break;
      default:
        input.Handle(e);
    }
  };

  // One pass of the main loop; false once the window should close.
  auto iterate = [&]() -> bool {
    SDL_Event e;
#ifdef __EMSCRIPTEN__
    // The browser calls this once per animation frame, which paces it; a page never blocks.
    int have = SDL_PollEvent(&e);
#else
    int have = idle || background
                   ? SDL_WaitEventTimeout(&e, background ? kBackgroundWaitMs : kIdleWaitMs)
                   : SDL_PollEvent(&e);
#endif
    for (; have && open; have = SDL_PollEvent(&e)) handle(e);
    if (!open) return false;
    if (background) return true;

    const Uint64 now = SDL_GetPerformanceCounter();
    if (askedToTurn() != turned) {
      turned = !turned;
      audio->SetPaused(turned);
      input.ReleaseAll();
      redraw = true;
    }
    if (turned) {
      input.Take(dropped);  // a finger on the picture plays nothing
      dropped.clear();
      lastFrame = now;  // no game time passes while the screen is on its side
      idle = !redraw;
      if (redraw) {
        turnPicture.Draw();
        SDL_RenderPresent(renderer.get());
        redraw = false;
      }
      return true;
    }
    const double dt = std::min(kLongestStep, double(now - lastFrame) / ticksPerSecond);
    lastFrame = now;
    if (autopilot && !autopilot->BeforeFrame(engine, device.injected())) {
      if (!autopilot->problem().empty()) SDL_Log("%s", autopilot->problem().c_str());
      autopilot.reset();
    }
    engine.Step(dt);
    if (engine.lastLoadError() != reportedError) {
      reportedError = engine.lastLoadError();
      if (!reportedError.empty()) SDL_Log("A scene failed to load: %s", reportedError.c_str());
    }

    updateView();  // a new scene may be wider
    const uint64_t signature = scene->Collect(engine, box);
    idle = !redraw && signature == shown;
    if (idle) {
      scene->Preload(engine, box);
      return true;
    }
    if (!scene->Draw(box)) return true;  // the screen keeps its frame while pictures decode
    SDL_RenderPresent(renderer.get());
    trace.Presented(now, engine.sceneName());
    if (firstFrameFile) {
      if (*firstFrameFile) ReportFirstFrame(firstFrameFile);
      firstFrameFile = nullptr;
    }
    // The first frame shows as soon as it can; later scenes have something on screen to hold.
    scene->SetDecodeBudget(kDecodeBudget);
#ifdef __EMSCRIPTEN__
    web::FramePresented();
#endif
    shown = signature;
    redraw = false;
#ifndef __EMSCRIPTEN__
    // A present that returns at once did not wait for vsync (software renderers, some virtual
    // displays): never draw faster than the display shows.
    double spent = double(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
    if (spent < framePeriod / 2 && scene->Preload(engine, box))
      spent = double(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
    if (spent < framePeriod / 2) SDL_Delay(static_cast<Uint32>((framePeriod - spent) * 1000));
#endif
    return true;
  };

#ifdef __EMSCRIPTEN__
  (void)framePeriod;  // the browser's animation frames pace drawing
  // The browser owns the loop. The call below never returns: with simulate_infinite_loop it
  // leaves RunWindow and main by a JavaScript exception that skips their destructors and keeps
  // their stack frames, so everything above stays alive for the loop. That holds only while
  // nothing between main and here catches exceptions: the web build compiles main.cpp and this
  // file without exception support (tools/web/CMakeLists.txt).
  static std::function<bool()> webLoop;
  webLoop = [&] {
    if (iterate() && !engine.quitRequested()) return true;
    web::Detach();
    web::GameQuit();
    return false;
  };
  web::Attach(engine, data, [&](Vec2 p) {
    // Scene pixels -> drawable pixels -> CSS pixels of the canvas (window points).
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer.get(), &pw, &ph);
    SDL_GetWindowSize(window.get(), &ww, &wh);
    const Rect r = box.ToWindow({p.x, p.y, 0, 0});
    return Vec2{pw > 0 ? r.x * float(ww) / float(pw) : r.x,
                ph > 0 ? r.y * float(wh) / float(ph) : r.y};
  });
  // The page says when the game is away (a hidden tab, or the picture asking to turn the
  // tablet): sound and game time stop at once, and held fingers are lifted.
  web::OnAway([&](bool away) { setBackground(away); });
  emscripten_set_main_loop_arg(
      [](void*) {
        if (!webLoop()) emscripten_cancel_main_loop();
      },
      nullptr, 0, 1);
  return 0;
#else
  while (open && !engine.quitRequested())
    if (!iterate()) break;
  return LaunchFailed(engine) ? 2 : 0;
#endif
}

}  // namespace engine
