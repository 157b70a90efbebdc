// Every button of every scene answers the finger: it shrinks and darkens while pressed (a press
// clip of its own, not one that watches another's press).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/motion.h"
#include "support/game_fixture.h"

namespace {

class PressedLooks : public testing_support::GameTest,
                     public ::testing::WithParamInterface<const char*> {};

// One clip must meet every condition by itself: cued by a press, watching no other object, and
// ending at a scale below 1. A clip that dips to 0.9 midway but ends at 1 does not count. The
// check for empty keys has to come before back(), which is undefined on an empty vector.
bool HasPressLook(const engine::SceneObject& o) {
  return o.motion && std::any_of(o.motion->clips.begin(), o.motion->clips.end(),
                                 [](const engine::MotionClip& c) {
                                   return c.cue == engine::Cue::kPress && !c.watch.get() &&
                                          !c.keys.empty() && c.keys.back().pose.scale < 1;
                                 });
}

TEST_P(PressedLooks, EveryButtonShrinksWhilePressed) {
  Open(GetParam());
  std::vector<std::string> still;
  // A lambda can't name itself, so it gets itself as `self` to walk down the tree. The written
  // return type is needed because the recursive call comes before one could be deduced.
  auto visit = [&](auto& self, const engine::SceneObject& o) -> void {
    if (o.button && !HasPressLook(o)) still.push_back(o.Path());
    for (const auto& c : o.children()) self(self, *c);
  };
  visit(visit, eng().root());
  // Comparing the lists, not their sizes, makes a failure print the path of each button without a
  // press look.
  EXPECT_EQ(still, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scenes, PressedLooks,
                         ::testing::Values("Start Scene", "House Scene", "House Scene2",
                                           "Kitchen Scene", "Living Room Scene",
                                           "Living Room Scene 1", "Room Scene"),
                         [](const auto& info) {
                           std::string n = info.param;
                           std::erase(n, ' ');
                           return n;
                         });

}  // namespace
