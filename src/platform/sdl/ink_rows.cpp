#include "platform/sdl/ink_rows.h"

namespace engine {
namespace {

// A clear gap this short is blended through: one run costs more than a few pixels.
constexpr int kShortGap = 16;

}  // namespace

std::span<const InkRows::Run> InkRows::Of(const Pixels& picture, int y) {
  if (first_.size() != size_t(picture.h)) {
    first_.assign(size_t(picture.h), kUnseen);
    count_.assign(size_t(picture.h), 0);
    runs_.clear();
  }
  if (first_[size_t(y)] == kUnseen) {
    first_[size_t(y)] = uint32_t(runs_.size());
    const Uint32* row = picture.row0 + ptrdiff_t(y) * picture.pitch;
    for (int x = 0; x < picture.w;) {
      while (x < picture.w && !(row[x] >> 24)) ++x;
      if (x == picture.w) break;
      const int from = x;
      // To the last inked pixel before a long enough gap.
      int to = x + 1;
      for (++x; x < picture.w && x - to < kShortGap; ++x)
        if (row[x] >> 24) to = x + 1;
      runs_.push_back({uint16_t(from), uint16_t(to)});
      x = to;
    }
    count_[size_t(y)] = uint32_t(runs_.size() - first_[size_t(y)]);
  }
  return {runs_.data() + first_[size_t(y)], count_[size_t(y)]};
}

}  // namespace engine
