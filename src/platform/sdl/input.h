// Turns SDL mouse and touch events into the engine's pointer events in scene space.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/letterbox.h"

namespace engine {

class PointerInput {
 public:
  // Where the scene sits in the window, and the window's size in points (mouse coordinates) and
  // in pixels (drawing), which differ on high-density screens.
  void SetView(const Letterbox& box, int windowPointsW, int windowPointsH, int pixelsW,
               int pixelsH);
  // True when the event was mouse or touch input (used or deliberately dropped).
  bool Handle(const SDL_Event& e);
  void Take(std::vector<PointerEvent>& out);
  bool AnyHeld() const { return mouseHeld_ || !fingers_.empty(); }
  // Lifts every held pointer where it last was, so no drag stays stuck while the game is away.
  void ReleaseAll();

 private:
  struct Finger {
    SDL_TouchID touch;
    SDL_FingerID finger;
    int pointer;
    Vec2 at;
  };
  Vec2 FromPoints(int x, int y) const;
  Vec2 FromNormalized(float x, float y) const;
  int FreePointerId() const;
  Finger* FindFinger(SDL_TouchID touch, SDL_FingerID finger);

  Letterbox box_;
  float pointsToPixelsX_ = 1, pointsToPixelsY_ = 1;
  float pixelsW_ = 1, pixelsH_ = 1;
  bool mouseHeld_ = false;
  Vec2 mouseAt_;
  std::vector<Finger> fingers_;
  std::vector<PointerEvent> pending_;
};

}  // namespace engine
