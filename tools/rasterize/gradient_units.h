// nanosvg (SDL2_image's SVG rasterizer) reads a gradient's plain-number coordinates as pixels even
// in the default objectBoundingBox units, where they are fractions of the shape: r="0.5" becomes
// half a pixel, and the shape gets the last stop's colour only (a radial glow comes out fully
// transparent). Percentages it reads right, so fractions are written as percentages first.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace rasterize {

inline std::string GradientFractionsAsPercent(std::string_view svg) {
  static constexpr std::string_view kCoordinates[] = {"x1", "y1", "x2", "y2", "cx",
                                                      "cy", "r",  "fx", "fy"};
  std::string out;
  out.reserve(svg.size() + 64);
  size_t at = 0;
  while (true) {
    const size_t linear = svg.find("<linearGradient", at), radial = svg.find("<radialGradient", at);
    const size_t start = std::min(linear, radial);
    const size_t end = start == std::string_view::npos ? start : svg.find('>', start);
    if (end == std::string_view::npos) break;
    out.append(svg.substr(at, start - at));
    std::string tag(svg.substr(start, end - start));
    if (tag.find("userSpaceOnUse") == std::string::npos) {
      for (std::string_view name : kCoordinates) {
        std::string key(1, ' ');
        key.append(name).append("=\"");
        const size_t k = tag.find(key);
        if (k == std::string::npos) continue;
        const size_t v = k + key.size(), q = tag.find('"', v);
        if (q == std::string::npos) continue;
        const std::string value = tag.substr(v, q - v);
        char* rest = nullptr;
        const double fraction = std::strtod(value.c_str(), &rest);
        if (value.empty() || *rest != '\0') continue;  // already a percentage, or a length
        std::string percent = std::to_string(fraction * 100);
        percent.erase(percent.find_last_not_of('0') + 1);
        if (percent.back() == '.') percent.pop_back();
        tag.replace(v, q - v, percent + "%");
      }
    }
    out += tag;
    at = end;
  }
  out.append(svg.substr(at));
  return out;
}

}  // namespace rasterize
