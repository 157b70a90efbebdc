// The real game window: SDL2 rendering, mouse and touch, SDL2_mixer sound.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/game_data.h"
#include "platform/progress.h"

namespace engine {

struct WindowOptions {
  bool fullscreen = false;
  int width = 1280, height = 720;
  std::string screenshot;  // write a PNG after `frames` frames, then quit
  int frames = 0;
  // For screenshots: the window takes this size halfway through the frames (0: it keeps its own),
  // and these objects (paths) are tapped one after another, 45 frames apart, from frame 5.
  int resizeWidth = 0, resizeHeight = 0;
  std::vector<std::string> taps;
  bool autoplay = false;
  std::string scene;  // open this scene instead of the launch scene (for a look at one room)
  Progress* progress = nullptr;  // what the child has achieved; memory only when none
  // Reads the game's data (false, with the message, when it cannot be used), while the window
  // opens, before the first scene; none: it is read already.
  std::function<bool(std::string* error)> readData;
};

// Runs the game at its launch scene until the window closes; returns the process exit status.
int RunWindow(GameData& data, const WindowOptions& options);

}  // namespace engine
