// For frame-time measurements (bench/frame_trace.sh): with LITTLEHOUSE_FRAME_TRACE=FILE, one line
// per presented frame: seconds since the first, the frame's work in ms (events, game step,
// drawing and present), ms since the frame before, and the scene's name; first a line
// "# renderer NAME WxH".
#pragma once

#include <SDL.h>

#include <cstdio>
#include <string_view>

namespace engine {

class FrameTrace {
 public:
  explicit FrameTrace(SDL_Renderer* renderer);
  ~FrameTrace();
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  // `workStart`: the performance counter when the frame's work began.
  void Presented(Uint64 workStart, std::string_view scene) {
    if (file_) Write(workStart, scene);
  }

 private:
  void Write(Uint64 workStart, std::string_view scene);

  std::FILE* file_ = nullptr;
  Uint64 first_ = 0, last_ = 0;
  double tick_ = 0;  // seconds per counter tick
};

}  // namespace engine
