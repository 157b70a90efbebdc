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

struct Screen {
  int w, h;
};

class LivingRoomLayoutTest : public LivingRoomTest,
                             public ::testing::WithParamInterface<std::tuple<const char*, Screen>> {
};

// 4:3, 16:10, 16:9, 19.5:9, 2.22:1 and 21:9: every shape either scene may be shown on.
const Screen kScreens[] = {{1440, 1080}, {1728, 1080}, {1920, 1080},
                           {2340, 1080}, {2400, 1080}, {2560, 1080}};

// What the child must reach: every loose thing and every place something belongs.
std::vector<std::string> ThingsToReach() {
  std::vector<std::string> paths;
  for (const Dragged& d : DraggedItems()) {
    paths.push_back(kLoose + d.loose);
    paths.push_back(kRoom + d.place);
  }
  paths.push_back(kPainting);
  return paths;
}

TEST_P(LivingRoomLayoutTest, LooseThingsLieOnScreenAndOffEveryPlace) {
  const auto [scene, screen] = GetParam();
  runtime.SetScreen(screen.w, screen.h);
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
    EXPECT_LE(r.y + r.h, eng().sceneHeight()) << thing.loose;
    EXPECT_GE(r.w, 150) << thing.loose << " is too small for a child's finger";
    for (const Dragged& place : DraggedItems())
      EXPECT_FALSE(r.Overlaps(TriggerRect(Obj(kRoom + place.place))))
          << thing.loose << " lies on " << place.place;
  }
}

// Neither the buttons nor the open tidy-up panel lie over anything the child tidies.
TEST_P(LivingRoomLayoutTest, ButtonsAndTheOpenPanelCoverNothingToTidy) {
  const auto [scene, screen] = GetParam();
  runtime.SetScreen(screen.w, screen.h);
  OpenRoom(scene);
  Tap("LivingRoom/TidyPanel/Min");
  ASSERT_TRUE(Obj("LivingRoom/TidyPanel/Max").activeInHierarchy());
  for (const char* cover : {"LivingRoom/TidyPanel/Max", "LivingRoom/BackButton",
                            "LivingRoom/MenuButton", "LivingRoom/VolumeButton"}) {
    const engine::Rect c = Obj(cover).WorldRect();
    EXPECT_GE(c.y, 0) << cover;
    for (const std::string& thing : ThingsToReach())
      EXPECT_FALSE(c.Overlaps(Obj(thing).WorldRect())) << cover << " covers " << thing;
  }
}

INSTANTIATE_TEST_SUITE_P(ScenesAndScreens, LivingRoomLayoutTest,
                         ::testing::Combine(::testing::Values("Living Room Scene 1",
                                                              "Living Room Scene"),
                                            ::testing::ValuesIn(kScreens)),
                         [](const auto& info) {
                           const bool narrow =
                               std::string(std::get<0>(info.param)) == "Living Room Scene 1";
                           const Screen s = std::get<1>(info.param);
                           return std::string(narrow ? "Narrow" : "Wide") + "Scene_" +
                                  std::to_string(s.w) + "x" + std::to_string(s.h);
                         });

// The open panel lists the eight things; each one's tick shows once it is tidied, and only then.
TEST_F(LivingRoomTest, ThePanelTicksEachThingAsItIsTidied) {
  OpenRoom();
  const std::string list = "LivingRoom/TidyPanel/Max/";
  auto ticked = [&] {
    std::vector<std::string> on;
    for (const char* thing :
         {"Books", "Cushion", "Lamp", "Mug", "Pens", "Plant", "Trash", "Painting"})
      if (Obj(list + thing + "/Tick").DrawsImage()) on.emplace_back(thing);
    return on;
  };
  Tap("LivingRoom/TidyPanel/Min");
  EXPECT_EQ(ticked(), std::vector<std::string>{});
  Tidy(DraggedItems()[0]);  // the books
  Tidy(DraggedItems()[5]);  // the plant
  EXPECT_EQ(ticked(), (std::vector<std::string>{"Books", "Plant"}));
  Tap(kPainting);
  EXPECT_EQ(ticked(), (std::vector<std::string>{"Books", "Plant", "Painting"}));
  TidyAllDragged();
  EXPECT_EQ(ticked().size(), 8u);
}

}  // namespace
}  // namespace living_room_test
