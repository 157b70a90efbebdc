// The scene's space on a screen of any shape, and where scene data puts each object in it.
//
// Every scene is drawn for a 16:9 safe area of 1920x1080 that every screen shows whole. A wider
// screen widens the scene and a taller one (4:3, 16:10) heightens it, up to the bleed: the area
// the backgrounds are painted for (2560x1440), so from 4:3 to 21:9 the screen is filled with no
// bars. Anchors keep buttons at the screen's edges; everything else stays centred on the safe area.
#pragma once

#include "platform/types.h"

namespace engine {

class SceneObject;

namespace layout {

constexpr float kSafeWidth = 1920, kSafeHeight = 1080;
constexpr float kBleedWidth = 2560, kBleedHeight = 1440;

// The scene's size for a screen of that many pixels; beyond the bleed the window shows bars.
Vec2 SceneSizeFor(int screenW, int screenH);

// A screen higher than wide, which the game asks to be turned.
inline bool IsPortrait(int screenW, int screenH) {
  return screenH > screenW;
}

// The size a child's `pos` is measured in: the safe area for the root and stretched parents (the
// size their own parent was designed at), the parent's own size otherwise.
Vec2 DesignSize(const SceneObject& parent);

// Places `o` in its parent from its scene-data layout and the parent's current size.
void Apply(SceneObject& o);

// Lays the whole tree out again for a root of `size`, in place: what the layout put somewhere
// moves to where a fresh build at that size puts it, and what a script moved keeps its offset.
void Relayout(SceneObject& root, Vec2 size);

}  // namespace layout
}  // namespace engine
