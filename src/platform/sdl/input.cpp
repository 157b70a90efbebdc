#include "platform/sdl/input.h"

#include <algorithm>

namespace engine {

void PointerInput::SetView(const Letterbox& box, int windowPointsW, int windowPointsH, int pixelsW,
                           int pixelsH) {
  box_ = box;
  pixelsW_ = static_cast<float>(pixelsW);
  pixelsH_ = static_cast<float>(pixelsH);
  pointsToPixelsX_ = windowPointsW > 0 ? pixelsW_ / static_cast<float>(windowPointsW) : 1;
  pointsToPixelsY_ = windowPointsH > 0 ? pixelsH_ / static_cast<float>(windowPointsH) : 1;
}

Vec2 PointerInput::FromPoints(int x, int y) const {
  return box_.ToScene(static_cast<float>(x) * pointsToPixelsX_,
                      static_cast<float>(y) * pointsToPixelsY_);
}

// SDL gives touch positions as fractions of the window.
Vec2 PointerInput::FromNormalized(float x, float y) const {
  return box_.ToScene(x * pixelsW_, y * pixelsH_);
}

// The first finger down with nothing else held is the primary pointer; later ones count up from
// 1, taking the lowest number not in use.
int PointerInput::FreePointerId() const {
  if (!AnyHeld()) return 0;
  for (int id = 1;; ++id)
    if (std::none_of(fingers_.begin(), fingers_.end(),
                     [&](const Finger& f) { return f.pointer == id; }))
      return id;
}

PointerInput::Finger* PointerInput::FindFinger(SDL_TouchID touch, SDL_FingerID finger) {
  for (Finger& f : fingers_)
    if (f.touch == touch && f.finger == finger) return &f;
  return nullptr;
}

bool PointerInput::Handle(const SDL_Event& e) {
  using Kind = PointerEvent::Kind;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as finger events; their synthesized mouse copies would double them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down == mouseHeld_) return true;  // a repeat SDL sent after a lost release
      mouseHeld_ = down;
      mouseAt_ = FromPoints(e.button.x, e.button.y);
      pending_.push_back({down ? Kind::kDown : Kind::kUp, 0, mouseAt_.x, mouseAt_.y});
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      mouseAt_ = FromPoints(e.motion.x, e.motion.y);
      pending_.push_back({Kind::kMove, 0, mouseAt_.x, mouseAt_.y});
      return true;
    case SDL_FINGERDOWN: {
      if (FindFinger(e.tfinger.touchId, e.tfinger.fingerId)) return true;
      const Vec2 at = FromNormalized(e.tfinger.x, e.tfinger.y);
      const int pointer = FreePointerId();
      fingers_.push_back({e.tfinger.touchId, e.tfinger.fingerId, pointer, at});
      pending_.push_back({Kind::kDown, pointer, at.x, at.y});
      return true;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      Finger* f = FindFinger(e.tfinger.touchId, e.tfinger.fingerId);
      if (!f) return true;  // went down before the window saw it
      f->at = FromNormalized(e.tfinger.x, e.tfinger.y);
      const bool up = e.type == SDL_FINGERUP;
      pending_.push_back({up ? Kind::kUp : Kind::kMove, f->pointer, f->at.x, f->at.y});
      if (up) fingers_.erase(fingers_.begin() + (f - fingers_.data()));
      return true;
    }
    default:
      return false;
  }
}

void PointerInput::ReleaseAll() {
  // Lifted by the system, not by the child: released away from everything, so a finger resting
  // on a button when the game goes to the background does not tap it.
  constexpr float kNowhere = -100000;
  if (mouseHeld_) pending_.push_back({PointerEvent::Kind::kUp, 0, kNowhere, kNowhere});
  mouseHeld_ = false;
  for (const Finger& f : fingers_)
    pending_.push_back({PointerEvent::Kind::kUp, f.pointer, kNowhere, kNowhere});
  fingers_.clear();
}

void PointerInput::Take(std::vector<PointerEvent>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

}  // namespace engine
