// The window's set-up: SDL and its libraries, the window and its renderer, sound, the engine at
// its first scene; then the loop (window_loop.h) runs the game.
#include "platform/sdl/window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/engine.h"
#include "platform/sdl/big_blocks.h"
#include "platform/sdl/heap.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/render_setup.h"
#include "platform/sdl/window_loop.h"
#ifdef __EMSCRIPTEN__
#include "platform/sdl/web.h"
#endif

namespace engine {
namespace {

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

// The game's data is read on a thread of its own while SDL opens the window, which is mostly
// waiting for the display server. A browser has no threads: there it is read at once.
class DataReader {
 public:
  explicit DataReader(const std::function<bool(std::string*)>& read) {
    if (!read) return;
#ifdef __EMSCRIPTEN__
    ok_ = read(&error_);
#else
    thread_ = std::thread([this, read] { ok_ = read(&error_); });
#endif
  }
  ~DataReader() {
    Wait();
  }
  DataReader(const DataReader&) = delete;
  DataReader& operator=(const DataReader&) = delete;

  // False, the message said, when the data cannot be used.
  bool Wait() {
    if (thread_.joinable()) thread_.join();
    if (!ok_ && !error_.empty()) {
      std::fprintf(stderr, "littlehouse: %s\n", error_.c_str());
      error_.clear();
    }
    return ok_;
  }

 private:
  std::thread thread_;
  bool ok_ = true;
  std::string error_;
};

int NoDisplay(const char* why) {
  if (why)
    std::fprintf(stderr, "No display found, so the game cannot open its window (%s).\n", why);
  else
    std::fputs("No display found, so the game cannot open its window.\n", stderr);
  return 1;
}

#ifndef __EMSCRIPTEN__  // a browser has no framebuffer of the game's own
// Threads that fault the framebuffer in: the kernel's zeroing of 33 MB split four ways. A
// smaller one (1280x720: 3.7 MB) comes in within the first fill's few milliseconds, cheaper than
// the threads' start.
constexpr int kFramebufferThreads = 4;
constexpr size_t kFramebufferFaultedApart = size_t{16} << 20;

// A new size makes SDL replace the framebuffer (its renderer's own event watch may, at once):
// its pages are waited for first, as the event comes, before any watch sees it.
int WaitForFramebuffer(void* pages, SDL_Event* e) {
  if ((e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_RESIZED ||
                                      e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) ||
      e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET)
    static_cast<FreshPages*>(pages)->Wait();
  return 1;
}
#endif
struct NoFilterAfter {
  ~NoFilterAfter() { SDL_SetEventFilter(nullptr, nullptr); }
};

// The size the window will draw at, as far as it is known before it exists: the desktop's for
// full screen, else the size asked for (a window manager may give another).
SDL_Point ExpectedSize(const WindowOptions& options) {
  SDL_DisplayMode mode{};
  if (options.fullscreen && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
    return {mode.w, mode.h};
  return {options.width, options.height};
}

double FramePeriod(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const bool known =
      SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0 &&
      mode.refresh_rate > 0;
  return 1.0 / (known ? mode.refresh_rate : 60);
}

}  // namespace

bool LaunchFailed(const Engine& engine) {
  if (engine.launchError().empty()) return false;
  std::fprintf(stderr, "littlehouse: %s\n", engine.launchError().c_str());
  return true;
}

Letterbox FitView(const WindowParts& parts, Engine* engine) {
  int pw = 0, ph = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(parts.renderer, &pw, &ph);
  SDL_GetWindowSize(parts.window, &ww, &wh);
  parts.device.SetScreen(pw, ph);
  if (engine) engine->FitScreen();
  const Letterbox box =
      engine ? Letterbox::Fit(engine->sceneWidth(), engine->sceneHeight(), float(pw), float(ph))
             : Letterbox{};
  parts.input.SetView(box, ww, wh, pw, ph);
  return box;
}

int RunWindow(GameData& data, const WindowOptions& options) {
  const bool screenshot = !options.screenshot.empty();
  ReturnBigBlocksWhenFreed();  // before any thread: it sets how many heaps there are
  BigBlocksOnHugePages();
  DataReader reader(options.readData);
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
  if (!videoUp) return reader.Wait() ? NoDisplay(SDL_GetError()) : 2;
  Libraries libraries;
  // The picture threads are made now, while SDL opens the window, not as the first frame asks
  // for its pictures (at 3840x2160 some 13 ms of it, with the framebuffer faulting in).
#ifndef __EMSCRIPTEN__
  DecodePool picturePool;
  DecodePool* const pictures = &picturePool;
#else
  DecodePool* const pictures = nullptr;  // the browser decodes them
#endif
  // Without a display SDL falls back to an invisible window; a game nobody can see would only
  // hang, unless that was asked for (screenshots, runs on a test machine).
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!screenshot && !SDL_GetHint(SDL_HINT_VIDEODRIVER) &&
      (driver == "offscreen" || driver == "dummy"))
    return reader.Wait() ? NoDisplay(nullptr) : 2;
  IMG_Init(IMG_INIT_PNG);
  if (TTF_Init() != 0) SDL_Log("Text is not available: %s", TTF_GetError());

  std::unique_ptr<WindowAudio> audio;  // opened once the window is; outlives the engine
  PointerInput input;
  SdlDevice device(input);
  // The first scene is built for the size the window is expected to have, before SDL opens it
  // (at 3840x2160 full screen some 100 ms, SDL waiting for the window manager), so that its big
  // pictures decode meanwhile; a window of another size lays it out again.
  const SDL_Point expected = ExpectedSize(options);
  device.SetScreen(expected.x, expected.y);
  if (!reader.Wait()) return 2;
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
  std::vector<std::unique_ptr<PictureLoad>> ahead;
  if (pictures)
    ahead = SceneRenderer::AskAhead(engine,
                                    Letterbox::Fit(engine.sceneWidth(), engine.sceneHeight(),
                                                   float(expected.x), float(expected.y)),
                                    data.picturesDir, *pictures);

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#ifdef __EMSCRIPTEN__
  // The browser draws through WebGL: a window made for GL at once is not made again by the
  // renderer (each time the canvas's buffer is reallocated, some 10-20 ms of the start).
  flags |= SDL_WINDOW_OPENGL;
#endif
  std::unique_ptr<SDL_Window, WindowDeleter> window(
      SDL_CreateWindow("Little House", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       options.width, options.height, flags));
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  if (window) renderer.reset(CreateGameRenderer(window.get()));
  if (!renderer) return NoDisplay(SDL_GetError());

  std::optional<FreshPages> framebuffer;
  NoFilterAfter filterOff;
#ifndef __EMSCRIPTEN__
  // The software renderer paints into the window's framebuffer: its pages come in while sound
  // opens and the first frame makes its textures.
  if (SDL_RendererInfo info;
      SDL_GetRendererInfo(renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
    if (SDL_Surface* out = SDL_GetWindowSurface(window.get());
        out && !SDL_MUSTLOCK(out) &&
        size_t(out->pitch) * size_t(out->h) >= kFramebufferFaultedApart) {
      framebuffer.emplace(out->pixels, size_t(out->pitch) * size_t(out->h), kFramebufferThreads);
      SDL_SetEventFilter(WaitForFramebuffer, &*framebuffer);
    }
#endif

  // A screenshot is a picture, not a performance: no sound card is touched for it.
  audio = screenshot ? SilentAudio() : OpenAudio();
#ifdef __EMSCRIPTEN__
  audio = web::TracedAudio(std::move(audio));
#endif
  device.SetAudio(*audio);
  const WindowParts parts{data,
                          options,
                          window.get(),
                          renderer.get(),
                          *audio,
                          input,
                          device,
                          FramePeriod(window.get()),
                          framebuffer ? &*framebuffer : nullptr,
                          pictures,
                          &ahead};
  WindowLoop loop(parts, engine);
  return screenshot ? loop.Screenshot() : loop.Run();
}

}  // namespace engine
