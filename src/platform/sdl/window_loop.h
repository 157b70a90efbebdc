// The open window's life once the game is running: the loop (window_loop.cpp), the input it
// gathers (window_events.cpp), a frame presented only when the picture changed
// (window_present.cpp), a screenshot run (window_screenshot.cpp), and what differs in a browser
// (window_web.cpp).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/game_data.h"
#include "platform/play/autopilot.h"
#include "platform/sdl/frame_trace.h"
#include "platform/sdl/fresh_pages.h"
#include "platform/sdl/input.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/turn_picture.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_device.h"

namespace engine {

// What RunWindow set up; it outlives the loop.
struct WindowParts {
  GameData& data;
  const WindowOptions& options;
  SDL_Window* window;
  SDL_Renderer* renderer;
  WindowAudio& audio;
  PointerInput& input;
  SdlDevice& device;
  double framePeriod;  // of the display, in seconds
  // The window's framebuffer being faulted in, when the renderer paints into it; else null.
  FreshPages* framebuffer;
  DecodePool* pictures;  // where pictures decode; null: the scene renderer's own threads
  // The first scene's pictures asked for before the window opened, for the first scene renderer.
  std::vector<std::unique_ptr<PictureLoad>>* ahead;
};

// The hub failed to build ahead: the game quit rather than sit on its title. Says so.
bool LaunchFailed(const Engine& engine);

// Tells the device and the input the window's shape now; with an engine, re-lays its scene for
// it and returns the letterbox the scene is drawn in.
Letterbox FitView(const WindowParts& parts, Engine* engine);

class WindowLoop {
 public:
  WindowLoop(const WindowParts& parts, Engine& engine);

  // Until the window closes or the game quits; the process exit status.
  int Run();
  // Draws the frames the options ask for, writes the PNG; the process exit status.
  int Screenshot();

 private:
  // One pass of the loop; false once the window should close.
  bool Iterate();
  // What a frame's end may have changed: a load that failed, the scene's shape.
  void AfterStep();
  // window_events.cpp
  void GatherEvents();
  void Handle(const SDL_Event& e);
  void SetBackground(bool away);
  // window_present.cpp
  bool AskedToTurn() const;
  // While the screen is on its side: the turn picture, no game time. False when it is not.
  bool ShowTurnPicture(Uint64 now);
  void PresentIfChanged(Uint64 now);
  // True when the launch scene's frame is left to the page to show (a browser's loading screen).
  bool StandsInForLaunch();
  // The scene files LoadManifest left, once the first frame shows (none left: nothing to do).
  void ReadLaterScenes();
  bool DrawsIntoWindowSurface() const;
  // The output keeps its pixels from frame to frame: a window's surface, or a browser's canvas
  // that keeps its drawing.
  bool KeepsDrawing() const;
  // To the screen: the whole frame, or only where it changed.
  void Present();
  // A fresh scene renderer (at start, after a lost render device).
  void NewSceneRenderer();
  void Pace(Uint64 now);
  // window_web.cpp
  int RunInBrowser();

  void UpdateView() { box_ = FitView(parts_, &engine_); }

  WindowParts parts_;
  Engine& engine_;
  Letterbox box_;
  std::optional<SceneRenderer> scene_;
  TurnPicture turnPicture_;
  std::optional<Autopilot> autopilot_;
  FrameTrace trace_;

  bool open_ = true, background_ = false, redraw_ = true, idle_ = false, turned_ = false;
  bool changesOnly_ = false;   // each frame paints only what changed
  bool surfaceRects_ = false;  // and only that goes from the window's surface to the screen
  std::vector<PointerEvent> dropped_;
  uint64_t shown_ = 0;  // signature of the frame on screen
  const char* firstFrameFile_ = nullptr;
  bool shownOnce_ = false;      // a frame is on screen: the other scene files may be read
  std::string launchScene_;     // the first scene shown
  bool readForLaunch_ = false;  // the file after the launch scene's is read
  bool builtToShow_ = false;    // a scene built in parts waits for the next pass to be drawn
  bool held_ = false;           // the last frame was not shown: the scene's pictures are decoding
  std::string laterError_;      // why one of the scene files after the launch scene's is unusable
  std::string reportedError_;
  double ticksPerSecond_;
  Uint64 lastFrame_;
};

}  // namespace engine
