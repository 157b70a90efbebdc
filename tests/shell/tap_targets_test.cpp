// Every button and every thing a child drags is at least 9 mm on a 6" phone, the smallest screen
// the game is made for: 152 scene pixels, since a 19.5:9 phone shows the scene's 1080 pixels over
// its 64 mm. Measured by what catches the finger (the picture, or its reach when bigger).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

constexpr float kNineMillimetres = 152;

class TapTargets : public testing_support::GameTest,
                   public ::testing::WithParamInterface<const char*> {};

TEST_P(TapTargets, EveryButtonAndThingToDragIsAFingerWide) {
  runtime.SetScreen(2340, 1080);
  Open(GetParam());
  std::vector<std::string> small;
  auto visit = [&](auto& self, const engine::SceneObject& o) -> void {
    // What a child presses: a button, or a picture with a script that acts on the press. The
    // menu's veils catch presses only to keep them from the game below.
    const bool catches =
        o.image && o.image->catchesPointer && o.image->sprite && o.image->sprite->name != "veil";
    if (catches && (o.button || !o.scripts().empty())) {
      const engine::Rect r = o.WorldRect();
      const float side = std::min(std::max(r.w, o.image->reach.x), std::max(r.h, o.image->reach.y));
      if (side < kNineMillimetres) small.push_back(o.Path() + " " + std::to_string(int(side)));
    }
    for (const auto& c : o.children()) self(self, *c);
  };
  visit(visit, eng().root());
  EXPECT_EQ(small, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scenes, TapTargets,
                         ::testing::Values("House Scene", "Kitchen Scene", "Living Room Scene",
                                           "Living Room Scene 1", "Room Scene"),
                         [](const auto& info) {
                           std::string n = info.param;
                           std::erase(n, ' ');
                           return n;
                         });

}  // namespace
