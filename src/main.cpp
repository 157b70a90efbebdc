// Little House: the game's one executable.
//   littlehouse                       play in a window
//   littlehouse --fullscreen          the same, full screen
//   littlehouse --kiosk               full screen with no exit anywhere (Escape opens the menu)
//   littlehouse --data DIR            keep the progress in DIR (and read it from there)
//   littlehouse --lang fr             the game's words in French (en, es, fr, de, pt, it)
//   littlehouse --play FILE [--trace] scripted play on the headless runtime (exit 0: all held)
//   littlehouse --screenshot F.png --frames N   draw N frames, write a PNG, quit
//   littlehouse --scene "Kitchen Scene"        start at another scene than the launch scene
//   littlehouse --autoplay            the whole game played by itself, in the window, in real time
//   littlehouse --headless --autoplay the same in simulated time, checking what it expects
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "game/game.h"
#include "platform/arguments.h"
#include "platform/game_data.h"
#include "platform/play/play.h"
#include "platform/progress.h"
#include "shell/hold_gate.h"
#ifdef LITTLEHOUSE_WINDOW
#include "platform/sdl/user_data.h"
#include "platform/sdl/window.h"
#endif
#ifdef __EMSCRIPTEN__
#include "platform/sdl/web.h"
#endif

namespace {

#ifdef LITTLEHOUSE_WINDOW
// Hours of frames at 60 a second: more is a typo, not a screenshot.
constexpr int kMaxFrames = 1000000;
#endif

int Usage() {
  std::cerr << "usage: littlehouse [--fullscreen] [--kiosk] [--autoplay] [--scene NAME]\n"
               "                   [--size WxH] [--screenshot FILE --frames N [--resize WxH]\n"
               "                   [--tap PATH]...]\n"
               "       littlehouse --play FILE [--trace]\n"
               "       littlehouse --headless --autoplay [--trace]\n"
               "       (--lang CODE chooses the language, else the system's;\n"
               "       --data DIR keeps the progress there instead of the user's folder;\n"
               "       --assets DIR, --sounds DIR and --pictures DIR point at other game\n"
               "       data; --pictures \"\" rasterizes every SVG at run time)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  engine::GameData data;
  data.assetsDir = LITTLEHOUSE_ASSETS_DIR;
  data.soundsDir = LITTLEHOUSE_SOUNDS_DIR;
#ifdef LITTLEHOUSE_PICTURES_DIR
  data.picturesDir = LITTLEHOUSE_PICTURES_DIR;
#endif
  std::string playFile;
  std::optional<std::string> dataDir, language;
  bool headless = false, autoplay = false, picturesGiven = false;
  engine::PlayOptions play;
#ifdef LITTLEHOUSE_WINDOW
  engine::WindowOptions window;
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--play")
      playFile = value();
    else if (a == "--trace")
      play.trace = true;
    else if (a == "--headless")
      headless = true;
    else if (a == "--autoplay")
      autoplay = true;
    else if (a == "--kiosk")
      game::HoldGate::kiosk = true;
    else if (a == "--data")
      dataDir = value();
    else if (a == "--lang")
      language = value();
    else if (a == "--assets")
      data.assetsDir = value();
    else if (a == "--sounds")
      data.soundsDir = value();
    else if (a == "--pictures")
      data.picturesDir = value(), picturesGiven = true;
#ifdef LITTLEHOUSE_WINDOW
    else if (a == "--fullscreen")
      window.fullscreen = true;
    else if (a == "--screenshot")
      window.screenshot = value();
    else if (a == "--scene")
      window.scene = value();
    else if (a == "--frames") {
      const std::string n = value();
      const std::optional<int> frames = engine::ParseWholeNumber(n, 1, kMaxFrames);
      if (!frames) {
        std::cerr << "littlehouse: --frames wants a whole number from 1 to " << kMaxFrames
                  << ", got '" << n << "'\n";
        return 2;
      }
      window.frames = *frames;
    } else if (a == "--size" || a == "--resize") {
      const std::string text = value();
      const std::optional<engine::Size> size = engine::ParseSize(text);
      if (!size) {
        std::cerr << "littlehouse: " << a << " wants WIDTHxHEIGHT, each from 1 to "
                  << engine::kMaxSide << ", got '" << text << "'\n";
        return 2;
      }
      (a == "--size" ? window.width : window.resizeWidth) = size->width;
      (a == "--size" ? window.height : window.resizeHeight) = size->height;
    } else if (a == "--tap")
      window.taps.push_back(value());
#endif
    else
      return Usage();
  }

  // The build's pictures are renderings of the game's own SVGs, not of other assets.
  if (data.assetsDir != LITTLEHOUSE_ASSETS_DIR && !picturesGiven) data.picturesDir.clear();
    // Tests, scripted play and screenshots read English unless told otherwise; a child gets the
    // system's language.
#ifdef LITTLEHOUSE_WINDOW
  if (!language && playFile.empty() && !headless && window.screenshot.empty())
    language = engine::Texts::Choose(engine::PreferredLanguages(),
                                     engine::Texts::Languages(data.assetsDir / "text"));
#endif
  if (language) data.language = *language;
  game::RegisterScripts(data.registry);
  std::string error;
  // A child's window shows its title before the other scenes are read (RunWindow reads them).
  bool launchSceneOnly = false;
#ifdef LITTLEHOUSE_WINDOW
  launchSceneOnly =
      playFile.empty() && !headless && window.scene.empty() && window.screenshot.empty();
  // ... and reads the data while it opens.
  if (launchSceneOnly) window.readData = [&data](std::string* e) { return data.Load(e, true); };
#endif
  if (!launchSceneOnly && !data.Load(&error)) {
    std::cerr << "littlehouse: " << error << "\n";
    return 2;
  }
  // Progress is kept in memory only unless asked for, or unless a child is really playing in the
  // window: tests, screenshots and the autoplay neither read nor change the child's record.
  engine::Progress progress;
  const auto log = [](std::string_view line) { std::cerr << "littlehouse: " << line << "\n"; };
  if (dataDir) progress.Keep(*dataDir, log);
  play.progress = &progress;
  // The whole game as a child would play it: one scripted-play file shipped with the game.
  if (autoplay && headless) playFile = (data.assetsDir / "autoplay.play").string();
  if (!playFile.empty())
    return engine::RunPlayFile(playFile, data.assets, *data.scenes, play, std::cout);
#ifdef __EMSCRIPTEN__
  if (engine::web::PageAsks("kiosk")) game::HoldGate::kiosk = true;
#endif
#ifdef LITTLEHOUSE_WINDOW
  window.autoplay = autoplay;
  window.progress = &progress;
  if (!dataDir && !autoplay && window.screenshot.empty()) engine::KeepUserProgress(progress, log);
  // A kiosk is the whole screen: no exit, and no desktop around it to leave by.
  window.fullscreen = window.fullscreen || game::HoldGate::kiosk;
  return engine::RunWindow(data, window);
#else
  std::cerr << "littlehouse: built without a window; use --play FILE\n";
  return 2;
#endif
}
