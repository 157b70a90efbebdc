// Small value types shared by the engine and the game's scripts.
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
};

// Positions are in the scene's screen-pixel space: x to the right, y down, z unused for drawing.
struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// A rotation. Only turns about the screen's z axis are ever drawn, so the helpers speak degrees
// about z; the four components stay public because scripts and scene data may set them directly.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static Quat FromZDegrees(float degrees) {
    const float half = degrees * 3.14159265358979f / 360.0f;
    return {0, 0, std::sin(half), std::cos(half)};
  }
  float ZDegrees() const { return 2.0f * std::atan2(z, w) * 180.0f / 3.14159265358979f; }
  bool operator==(const Quat&) const = default;
};

// Axis-aligned rectangle, x/y its top-left corner.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  static Rect Centered(float cx, float cy, float w, float h) {
    return {cx - w / 2, cy - h / 2, w, h};
  }
  bool Contains(float px, float py) const {
    return px >= x && px <= x + w && py >= y && py <= y + h;
  }
  bool Overlaps(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

}  // namespace engine
