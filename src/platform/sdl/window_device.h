// The device the engine sees in the window: the drawable's size, SDL's log, the mixer, and the
// fingers and mouse (plus the autopilot's finger).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/input.h"
#include "platform/sdl/sdl_audio.h"

namespace engine {

class SdlDevice : public Device {
 public:
  explicit SdlDevice(PointerInput& input)
      : input_(input), android_(std::string(SDL_GetPlatform()) == "Android") {}

  void SetScreen(int w, int h) { width_ = w, height_ = h; }
  // Sound opens once the window is made, after the first scene is built (which plays nothing):
  // set before the engine's first frame.
  void SetAudio(WindowAudio& audio) { audio_ = &audio; }

  int ScreenWidth() const override { return width_; }
  int ScreenHeight() const override { return height_; }
  bool IsAndroid() const override { return android_; }
  void Log(std::string_view line) override {
    SDL_Log("%.*s", static_cast<int>(line.size()), line.data());
  }
  AudioDevice& Audio() override { return *audio_; }
  void TakePointerEvents(std::vector<PointerEvent>& out) override {
    input_.Take(out);
    out.insert(out.end(), injected_.begin(), injected_.end());
    injected_.clear();
  }
  // The autopilot's finger, alongside the real ones.
  std::vector<PointerEvent>& injected() { return injected_; }

 private:
  WindowAudio* audio_ = nullptr;
  PointerInput& input_;
  std::vector<PointerEvent> injected_;
  bool android_;
  int width_ = 0, height_ = 0;
};

}  // namespace engine
