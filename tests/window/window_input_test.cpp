// Mouse and touch as the window reads them: a finger must land on the scene point drawn under
// it at any window shape and pixel density, and fingers get stable pointer numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/input.h"
#include "platform/sdl/letterbox.h"

namespace {

using engine::Letterbox;
using engine::PointerEvent;
using engine::PointerInput;
using Kind = PointerEvent::Kind;

constexpr float kSceneW = 1920, kSceneH = 1080;

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

std::vector<PointerEvent> Take(PointerInput& in) {
  std::vector<PointerEvent> out;
  in.Take(out);
  return out;
}

struct Screen {
  int pointsW, pointsH, pixelsW, pixelsH;
};

class FingerOnDrawnPoint : public testing::TestWithParam<Screen> {};

TEST_P(FingerOnDrawnPoint, MapsBackToThatScenePoint) {
  const Screen s = GetParam();
  const Letterbox box = Letterbox::Fit(kSceneW, kSceneH, float(s.pixelsW), float(s.pixelsH));
  PointerInput in;
  in.SetView(box, s.pointsW, s.pointsH, s.pixelsW, s.pixelsH);
  // Where the renderer draws a small object near a corner, in window pixels.
  const engine::Rect drawn = box.ToWindow(engine::Rect::Centered(1700, 150, 4, 4));
  const float cx = drawn.x + drawn.w / 2, cy = drawn.y + drawn.h / 2;

  in.Handle(Finger(SDL_FINGERDOWN, 7, cx / float(s.pixelsW), cy / float(s.pixelsH)));
  // The mouse reports points, not pixels.
  const float perPointX = float(s.pixelsW) / float(s.pointsW);
  const float perPointY = float(s.pixelsH) / float(s.pointsH);
  in.Handle(
      MouseButton(SDL_MOUSEBUTTONDOWN, int(cx / perPointX + 0.5f), int(cy / perPointY + 0.5f)));
  const auto events = Take(in);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NEAR(events[0].x, 1700, 0.5f);
  EXPECT_NEAR(events[0].y, 150, 0.5f);
  // Whole-point mouse positions are up to half a point off, a few scene pixels when shrunk.
  const float tolerance = 0.5f * perPointX / box.scale + 0.5f;
  EXPECT_NEAR(events[1].x, 1700, tolerance);
  EXPECT_NEAR(events[1].y, 150, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Windows, FingerOnDrawnPoint,
                         testing::Values(Screen{1280, 720, 1280, 720},   // same shape
                                         Screen{1280, 720, 2560, 1440},  // high density
                                         Screen{800, 800, 1600, 1600},   // bars above and below
                                         Screen{2400, 800, 2400, 800}),  // bars at the sides
                         [](const auto& info) {
                           const Screen& s = info.param;
                           return std::to_string(s.pointsW) + "x" + std::to_string(s.pointsH) +
                                  "points" + std::to_string(s.pixelsW) + "x" +
                                  std::to_string(s.pixelsH) + "pixels";
                         });

TEST(Letterbox, CentresTheSceneWithBarsOnlyOnTheLongSide) {
  const Letterbox tall = Letterbox::Fit(kSceneW, kSceneH, 1000, 1000);
  const engine::Rect a = tall.SceneArea();
  EXPECT_NEAR(a.x, 0, 0.01f);
  EXPECT_NEAR(a.w, 1000, 0.01f);
  EXPECT_NEAR(a.y, (1000 - a.h) / 2, 0.01f);
  EXPECT_NEAR(a.h / a.w, kSceneH / kSceneW, 1e-4f);  // never stretched

  const Letterbox wide = Letterbox::Fit(kSceneW, kSceneH, 3000, 1000);
  const engine::Rect b = wide.SceneArea();
  EXPECT_NEAR(b.y, 0, 0.01f);
  EXPECT_NEAR(b.h, 1000, 0.01f);
  EXPECT_NEAR(b.x, (3000 - b.w) / 2, 0.01f);
}

TEST(PointerInput, FirstFingerIsPrimaryAndLaterFingersCountUp) {
  PointerInput in;
  in.SetView(Letterbox::Fit(kSceneW, kSceneH, 1920, 1080), 1920, 1080, 1920, 1080);
  in.Handle(Finger(SDL_FINGERDOWN, 100, 0.1f, 0.1f));
  in.Handle(Finger(SDL_FINGERDOWN, 200, 0.2f, 0.2f));
  in.Handle(Finger(SDL_FINGERDOWN, 300, 0.3f, 0.3f));
  in.Handle(Finger(SDL_FINGERUP, 200, 0.2f, 0.2f));
  in.Handle(Finger(SDL_FINGERDOWN, 400, 0.4f, 0.4f));  // takes the number 200 left free
  in.Handle(Finger(SDL_FINGERMOTION, 400, 0.5f, 0.5f));
  in.Handle(Finger(SDL_FINGERUP, 100, 0.1f, 0.1f));
  in.Handle(Finger(SDL_FINGERDOWN, 500, 0.6f, 0.6f));  // others still down: not primary
  std::vector<std::pair<Kind, int>> got;
  for (const PointerEvent& e : Take(in)) got.emplace_back(e.kind, e.pointer);
  const std::vector<std::pair<Kind, int>> want = {
      {Kind::kDown, 0}, {Kind::kDown, 1}, {Kind::kDown, 2}, {Kind::kUp, 1},
      {Kind::kDown, 1}, {Kind::kMove, 1}, {Kind::kUp, 0},   {Kind::kDown, 3}};
  EXPECT_EQ(got, want);

  for (SDL_FingerID f : {300, 400, 500}) in.Handle(Finger(SDL_FINGERUP, f, 0.5f, 0.5f));
  Take(in);
  in.Handle(Finger(SDL_FINGERDOWN, 600, 0.5f, 0.5f));  // all lifted: primary again
  const auto again = Take(in);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].pointer, 0);
}

TEST(PointerInput, MouseCopiesOfTouchesAreDropped) {
  PointerInput in;
  in.SetView(Letterbox::Fit(kSceneW, kSceneH, 1920, 1080), 1920, 1080, 1920, 1080);
  in.Handle(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  EXPECT_TRUE(in.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 960, 540, SDL_TOUCH_MOUSEID)));
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.which = SDL_TOUCH_MOUSEID;
  EXPECT_TRUE(in.Handle(motion));
  in.Handle(MouseButton(SDL_MOUSEBUTTONUP, 960, 540, SDL_TOUCH_MOUSEID));
  in.Handle(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f));
  const auto events = Take(in);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::kDown);
  EXPECT_EQ(events[1].kind, Kind::kUp);
}

// Lifted away from everything, so that a finger resting on a button taps nothing.
TEST(PointerInput, GoingAwayLiftsHeldPointersAwayFromTheScene) {
  PointerInput in;
  in.SetView(Letterbox::Fit(kSceneW, kSceneH, 1920, 1080), 1920, 1080, 1920, 1080);
  in.Handle(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f));
  in.Handle(Finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f));
  Take(in);
  in.ReleaseAll();
  const auto lifted = Take(in);
  ASSERT_EQ(lifted.size(), 2u);
  for (const PointerEvent& e : lifted) {
    EXPECT_EQ(e.kind, Kind::kUp);
    EXPECT_LT(e.x, 0);
    EXPECT_LT(e.y, 0);
  }
  EXPECT_FALSE(in.AnyHeld());
  // The finger's own late release finds nothing to lift again.
  in.Handle(Finger(SDL_FINGERUP, 1, 0.25f, 0.5f));
  EXPECT_TRUE(Take(in).empty());
}

}  // namespace
