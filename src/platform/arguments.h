// Numbers on the command line, read whole: "12abc", "", "-3" or a value out of range is refused,
// not read as 0 or 12.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

struct Size {
  int width = 0;
  int height = 0;
};

// A whole number from lo to hi, written in digits only.
std::optional<int> ParseWholeNumber(std::string_view text, int lo, int hi);
// "WxH", both from 1 to kMaxSide.
inline constexpr int kMaxSide = 16384;
std::optional<Size> ParseSize(std::string_view text);

}  // namespace engine
