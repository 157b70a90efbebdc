// The two living-room scenes on the screens they serve: the loose things lie where a child can
// reach them and never on a place where something belongs, or they would tidy themselves.
#include <gtest/gtest.h>

#include <tuple>

#include "living_room_fixture.h"

namespace living_room_test {
namespace {

engine::Rect TriggerRect(const engine::SceneObject& o) {
  engine::Rect r = o.WorldRect();
  if (o.trigger->size.x > 0)
    r = engine::Rect::Centered(r.x + r.w / 2, r.y + r.h / 2, o.trigger->size.x, o.trigger->size.y);
  return r;
}

class LivingRoomLayoutTest : public LivingRoomTest,
                             public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(LivingRoomLayoutTest, LooseThingsLieOnScreenAndOffEveryPlace) {
  const auto [scene, width] = GetParam();
  runtime.SetScreen(width, 1080);
  OpenRoom(scene);
  Frames(10);
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 0);
  for (const Dragged& d : DraggedItems()) EXPECT_TRUE(Untidy(d)) << d.script;

  for (const Dragged& thing : DraggedItems()) {
    const engine::SceneObject& loose = Obj(kLoose + thing.loose);
    const engine::Rect r = TriggerRect(loose);
    EXPECT_GE(r.x, 0) << thing.loose;
    EXPECT_LE(r.x + r.w, eng().sceneWidth()) << thing.loose;
    EXPECT_GE(r.y, 0) << thing.loose;
    EXPECT_LE(r.y + r.h, 1080) << thing.loose;
    EXPECT_GE(r.w, 150) << thing.loose << " is too small for a child's finger";
    for (const Dragged& place : DraggedItems())
      EXPECT_FALSE(r.Overlaps(TriggerRect(Obj(kRoom + place.place))))
          << thing.loose << " lies on " << place.place;
  }
}

INSTANTIATE_TEST_SUITE_P(ScenesAndScreens, LivingRoomLayoutTest,
                         ::testing::Combine(::testing::Values("Living Room Scene 1",
                                                              "Living Room Scene"),
                                            ::testing::Values(1920, 2400)),
                         [](const auto& info) {
                           const bool narrow =
                               std::string(std::get<0>(info.param)) == "Living Room Scene 1";
                           return std::string(narrow ? "Narrow" : "Wide") + "Scene_" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace living_room_test
