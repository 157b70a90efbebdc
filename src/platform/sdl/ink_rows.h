// Where each row of a picture holds ink, found the first time the row is copied: a copy of a
// mostly clear picture (the clap's swaying confetti, some 6 MB at 1280x720) then reads only its
// inked pixels, not every clear one on every frame.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/sdl/turned_copy.h"

namespace engine {

class InkRows {
 public:
  struct Run {
    uint16_t from, to;  // columns [from, to)
  };
  // The runs of row `y` of `picture` that hold every pixel whose alpha is not zero; clear gaps
  // shorter than a few pixels are kept inside a run.
  std::span<const Run> Of(const Pixels& picture, int y);

 private:
  static constexpr uint32_t kUnseen = UINT32_MAX;
  std::vector<uint32_t> first_;  // per row, its first run in runs_, or kUnseen
  std::vector<uint32_t> count_;
  std::vector<Run> runs_;
};

}  // namespace engine
