#include "platform/sdl/frame_trace.h"

#include <cstdlib>

namespace engine {

FrameTrace::FrameTrace(SDL_Renderer* renderer) {
  if (const char* name = std::getenv("LITTLEHOUSE_FRAME_TRACE"); name && *name)
    file_ = std::fopen(name, "w");
  // A line as soon as its frame shows, so that a reader can follow the game while it plays.
  if (file_) std::setvbuf(file_, nullptr, _IOLBF, 0);
  SDL_RendererInfo info;
  int w = 0, h = 0;
  if (file_ && SDL_GetRendererInfo(renderer, &info) == 0 &&
      SDL_GetRendererOutputSize(renderer, &w, &h) == 0)
    std::fprintf(file_, "# renderer %s %dx%d\n", info.name, w, h);
  tick_ = 1.0 / double(SDL_GetPerformanceFrequency());
}

FrameTrace::~FrameTrace() {
  if (file_) std::fclose(file_);
}

void FrameTrace::Write(Uint64 workStart, std::string_view scene) {
  const Uint64 now = SDL_GetPerformanceCounter();
  if (!first_) first_ = last_ = now;
  std::fprintf(file_, "%.4f %.2f %.2f %.*s\n", double(now - first_) * tick_,
               1e3 * double(now - workStart) * tick_, 1e3 * double(now - last_) * tick_,
               int(scene.size()), scene.data());
  last_ = now;
}

}  // namespace engine
