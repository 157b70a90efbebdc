// How the scene's space sits in the window: one uniform scale, centred, with bars on the sides
// that do not match the scene's shape. Drawing maps scene to window pixels, input maps back.
#pragma once

#include <algorithm>

#include "platform/types.h"

namespace engine {

struct Letterbox {
  float scale = 1;                 // window pixels per scene pixel
  float offsetX = 0, offsetY = 0;  // window pixel of the scene's top-left corner
  float sceneW = 1, sceneH = 1;

  static Letterbox Fit(float sceneW, float sceneH, float windowW, float windowH) {
    Letterbox l;
    l.sceneW = sceneW;
    l.sceneH = sceneH;
    if (sceneW <= 0 || sceneH <= 0 || windowW <= 0 || windowH <= 0) return l;
    l.scale = std::min(windowW / sceneW, windowH / sceneH);
    l.offsetX = (windowW - sceneW * l.scale) / 2;
    l.offsetY = (windowH - sceneH * l.scale) / 2;
    return l;
  }

  Rect ToWindow(const Rect& r) const {
    return {offsetX + r.x * scale, offsetY + r.y * scale, r.w * scale, r.h * scale};
  }
  Vec2 ToScene(float windowX, float windowY) const {
    return {(windowX - offsetX) / scale, (windowY - offsetY) / scale};
  }
  // The scene's whole area in window pixels; outside it are the bars.
  Rect SceneArea() const { return ToWindow({0, 0, sceneW, sceneH}); }
};

}  // namespace engine
