/*
 * Turns command-line text into range-checked integers and sizes, with nullopt for whatever does
 * not fit.
 */
#include "platform/arguments.h"

#include <charconv>

namespace engine {

std::optional<int> ParseWholeNumber(std::string_view text, int lo, int hi) {
  // from_chars would accept a leading minus, so the first character must be a digit.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
    return std::nullopt;
  return value;
}

std::optional<Size> ParseSize(std::string_view text) {
  // Split at the first x: "800x600x2" leaves "600x2", which is refused as a height.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<int> w = ParseWholeNumber(text.substr(0, x), 1, kMaxSide);
  const std::optional<int> h = ParseWholeNumber(text.substr(x + 1), 1, kMaxSide);
  if (!w || !h) return std::nullopt;
  return Size{*w, *h};
}

}  // namespace engine
