// The living room's controller: the count to eight, the applause and the way back to the house,
// and the room found untidy on every visit.
#include <gtest/gtest.h>

#include <optional>

#include "living_room_fixture.h"

namespace living_room_test {
namespace {

using engine::HeardEvent;

class LivingRoomControlsTest : public LivingRoomTest {
 protected:
  // The game time of the first event of a kind about `what` since `from`, if any.
  std::optional<double> When(HeardEvent::Kind kind, const std::string& what, size_t from = 0) {
    const auto& h = runtime.heard();
    for (size_t i = from; i < h.size(); ++i)
      if (h[i].kind == kind && h[i].what == what) return h[i].time;
    return std::nullopt;
  }
  bool AllUntidy() {
    bool all = !Obj(kPainting).animator->GetBool("rotatePainting");
    for (const Dragged& d : DraggedItems()) all = all && Untidy(d);
    return all;
  }
  // Tidies all eight, the painting last; returns the game time it was tapped.
  double TidyEverything() {
    TidyAllDragged();
    Tap(kPainting);
    return eng().time();  // the tap counted in the frame the finger lifted, the last one
  }
};

TEST_F(LivingRoomControlsTest, SevenOfEightIsNoCelebration) {
  OpenRoom();
  TidyAllDragged();
  Seconds(6);
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 7);
  EXPECT_FALSE(Obj(kClap).activeSelf());
  EXPECT_FALSE(When(HeardEvent::Kind::kSoundStart, "clapping"));
  EXPECT_EQ(eng().sceneName(), "Living Room Scene 1");
}

TEST_F(LivingRoomControlsTest, TheEighthBringsApplauseAtHalfASecondAndTheHouseAt4_9) {
  OpenRoom();
  const double tidied = TidyEverything();
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 0) << "counted once, then back to 0";
  const size_t from = runtime.heard().size();
  Seconds(6);
  const auto clapping = When(HeardEvent::Kind::kSoundStart, "clapping", from);
  const auto shown = When(HeardEvent::Kind::kShow, kClap, from);
  const auto hidden = When(HeardEvent::Kind::kHide, kClap, from);
  const auto house = When(HeardEvent::Kind::kSceneLoad, "House Scene", from);
  ASSERT_TRUE(clapping && shown && hidden && house);
  EXPECT_NEAR(*clapping - tidied, 0.5, 1e-6);
  EXPECT_NEAR(*shown - tidied, 0.5, 1e-6);
  EXPECT_NEAR(*hidden - tidied, 4.9, 1e-6);
  EXPECT_NEAR(*house - tidied, 4.9, 1e-6);
  // The applause leads home without a loading picture or a click.
  EXPECT_FALSE(When(HeardEvent::Kind::kShow, "LivingRoom/LoadingScreen", from));
  EXPECT_FALSE(When(HeardEvent::Kind::kSoundStart, "click", from));
}

TEST_F(LivingRoomControlsTest, ThePaintingMayComeFirst) {
  OpenRoom();
  Tap(kPainting);
  TidyAllDragged();
  Seconds(1);
  EXPECT_TRUE(Obj(kClap).activeSelf());
}

TEST_F(LivingRoomControlsTest, TheHomeButtonDuringTheApplauseGoesHomeAtOnce) {
  OpenRoom();
  TidyEverything();
  Seconds(1);
  ASSERT_TRUE(Obj(kClap).activeSelf());
  const size_t from = runtime.heard().size();
  Tap("LivingRoom/BackButton");
  const auto loading = When(HeardEvent::Kind::kShow, "LivingRoom/LoadingScreen", from);
  const auto click = When(HeardEvent::Kind::kSoundStart, "click", from);
  const auto house = When(HeardEvent::Kind::kSceneLoad, "House Scene", from);
  ASSERT_TRUE(loading && click && house);
  EXPECT_LE(*loading, *click);
  EXPECT_LE(*click, *house);
  const size_t inHouse = runtime.heard().size();
  Seconds(5);
  EXPECT_EQ(eng().sceneName(), "House Scene");
  EXPECT_FALSE(When(HeardEvent::Kind::kSceneLoad, "House Scene", inHouse));
}

// However the room is left, the next visit starts at 0 with everything untidy and the painting
// crooked: by the home button the items reset in the old room's last frame, after the applause
// in the new room's first.
struct Leaving {
  const char* name;
  bool celebrate;
};
void PrintTo(const Leaving& l, std::ostream* os) {
  *os << l.name;
}

class LeavingTest : public LivingRoomControlsTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(LeavingTest, TheNextVisitFindsTheRoomUntidy) {
  Open("House Scene");
  Tap("Hub/LivingRoomButton");
  ASSERT_EQ(eng().sceneName(), "Living Room Scene 1");
  if (GetParam().celebrate) {
    TidyEverything();
    Seconds(5);
  } else {
    Tap(kPainting);
    Tidy(DraggedItems()[0]);
    Tidy(DraggedItems()[5]);
    Tap("LivingRoom/BackButton");
  }
  ASSERT_EQ(eng().sceneName(), "House Scene");
  Tap("Hub/LivingRoomButton");
  ASSERT_EQ(eng().sceneName(), "Living Room Scene 1");
  EXPECT_TRUE(AllUntidy());
  EXPECT_NEAR(PaintingAngle(), 12, 0.01);
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 0);
  // And it can be tidied all over again.
  TidyEverything();
  Seconds(1);
  EXPECT_TRUE(Obj(kClap).activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingTest,
                         ::testing::Values(Leaving{"ByTheHomeButton", false},
                                           Leaving{"AfterTheApplause", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LivingRoomControlsTest, ACountLeftOverFromBeforeIsZeroedWhenTheRoomOpens) {
  game::LivingRoomControls::itemsCount = 5;
  OpenRoom();
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 0);
  TidyAllDragged();
  Seconds(1);
  EXPECT_FALSE(Obj(kClap).activeSelf());
}

TEST_F(LivingRoomControlsTest, ExitClicksPutsTheRoomBackAndQuits) {
  OpenRoom();
  Tap(kPainting);
  Tidy(DraggedItems()[2]);
  Tap("LivingRoom/MenuButton");
  const size_t from = runtime.heard().size();
  // The parents' gate: a two-second hold.
  Press("LivingRoom/MainMenu/Panel/ExitButton");
  Seconds(2);
  Release();
  EXPECT_TRUE(When(HeardEvent::Kind::kSoundStart, "click", from));
  EXPECT_TRUE(eng().quitRequested());
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 0);
  // The gate passes in the update phase, after the items' own updates of that frame: they read
  // their reset flags in the next one (a frame the quitting game would not have drawn).
  eng().Step(engine::HeadlessRuntime::kStep);
  EXPECT_TRUE(AllUntidy());
}

TEST_F(LivingRoomControlsTest, ResumeClosesTheMenuAndTheInstructions) {
  OpenRoom();
  Tap("LivingRoom/MenuButton");
  EXPECT_TRUE(Obj("LivingRoom/MainMenu").activeSelf());
  Tap("LivingRoom/MainMenu/Panel/InstructionsButton");
  EXPECT_FALSE(Obj("LivingRoom/MainMenu").activeSelf());
  EXPECT_TRUE(Obj("LivingRoom/Instructions").activeSelf());
  // The menu reopened behind the instructions (Escape): one resume closes both.
  eng().PressBack();
  Frames(1);
  ASSERT_TRUE(Obj("LivingRoom/MainMenu").activeSelf());
  const size_t from = runtime.heard().size();
  Tap("LivingRoom/Instructions/Panel/ResumeButton");
  EXPECT_TRUE(When(HeardEvent::Kind::kSoundStart, "click", from));
  EXPECT_FALSE(Obj("LivingRoom/MainMenu").activeSelf());
  EXPECT_FALSE(Obj("LivingRoom/Instructions").activeSelf());
}

TEST_F(LivingRoomControlsTest, TheMenuDoesNotPauseTheApplause) {
  OpenRoom();
  TidyEverything();
  Tap("LivingRoom/MenuButton");
  Seconds(5);
  EXPECT_EQ(eng().sceneName(), "House Scene");
}

}  // namespace
}  // namespace living_room_test
