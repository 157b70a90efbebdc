// The seven dragged items and the painting on the real living room.
#include <gtest/gtest.h>

#include "living_room_fixture.h"

namespace living_room_test {
namespace {

class DraggedItemTest : public LivingRoomTest, public ::testing::WithParamInterface<Dragged> {
 protected:
  void SetUp() override {
    LivingRoomTest::SetUp();
    OpenRoom();
  }
  const Dragged& item() const { return GetParam(); }
};

TEST_P(DraggedItemTest, TheRightCopyTidiesItWhileStillHeldAndVanishes) {
  ASSERT_TRUE(Untidy(item()));
  const size_t heard = runtime.heard().size();
  HoldOver(item().loose, item().place);
  EXPECT_TRUE(Tidied(item()));
  EXPECT_TRUE(StartedSince(heard, "correct"));
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 1);
  EXPECT_TRUE(Copies().empty()) << "the copy should leave the finger at once";
  Release();
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 1);
  EXPECT_TRUE(Tidied(item()));
}

TEST_P(DraggedItemTest, AnotherRightCopyOnATidiedItemIsLeftAlone) {
  Tidy(item());
  // A second body with the right tag, as a copy would be; put aside first so it arrives.
  engine::SceneObject& other =
      eng().Duplicate(Obj(kLoose + item().loose), Obj("LivingRoom/Foreground"));
  other.SetPosition({960, 150, 0});
  Frames(1);
  const engine::ObjRef second = other.ref();
  const size_t heard = runtime.heard().size();
  const engine::Vec2 place = Centre(Obj(kRoom + item().place));
  second->SetPosition({place.x, place.y, 0});
  Frames(2);
  EXPECT_TRUE(second) << "a tidied item must not destroy copies";
  EXPECT_FALSE(StartedSince(heard, "correct"));
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 1);
  EXPECT_TRUE(Tidied(item()));
}

TEST_P(DraggedItemTest, ItsResetFlagPutsItBackUntidyAndReadyToCountAgain) {
  Tidy(item());
  *item().flag = true;
  Frames(1);
  EXPECT_FALSE(*item().flag);
  EXPECT_TRUE(Untidy(item()));
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 1) << "the counter is the controller's";
  Tidy(item());
  EXPECT_TRUE(Tidied(item()));
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 2);
}

TEST_P(DraggedItemTest, AResetOfAnUntidyItemChangesNothing) {
  *item().flag = true;
  Frames(1);
  EXPECT_TRUE(Untidy(item()));
  Tidy(item());
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 1);
}

INSTANTIATE_TEST_SUITE_P(SevenThings, DraggedItemTest, ::testing::ValuesIn(DraggedItems()),
                         [](const auto& info) { return std::string(info.param.script); });

// The things that go away when tidied: all but the watering can, which stays out by the plant.
std::vector<Dragged> PutAwayItems() {
  std::vector<Dragged> items;
  for (const Dragged& d : DraggedItems())
    if (d.starting == kLoose + d.loose) items.push_back(d);
  return items;
}

using PutAwayItemTest = DraggedItemTest;

TEST_P(PutAwayItemTest, CatchesNoMorePresses) {
  Tidy(item());
  Press(kLoose + item().loose);
  EXPECT_TRUE(Copies().empty());
  Release();
}

INSTANTIATE_TEST_SUITE_P(SixThings, PutAwayItemTest, ::testing::ValuesIn(PutAwayItems()),
                         [](const auto& info) { return std::string(info.param.script); });

// A copy with another tag, held right on a place: nothing happens there, and the copy stays under
// the finger until it is let go. Each wrong thing is one whose copy, held there, touches no place
// of its own.
struct WrongCase {
  const char* place;
  const char* wrongLoose;
};
void PrintTo(const WrongCase& c, std::ostream* os) {
  *os << c.wrongLoose << " on " << c.place;
}

class WrongTagTest : public LivingRoomTest, public ::testing::WithParamInterface<WrongCase> {};

TEST_P(WrongTagTest, TheCopyIsIgnoredAndFollowsTheFingerUntilReleased) {
  OpenRoom();
  const size_t heard = runtime.heard().size();
  HoldOver(GetParam().wrongLoose, GetParam().place);
  MoveTo(Centre(Obj(kRoom + GetParam().place)));
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 0);
  EXPECT_FALSE(StartedSince(heard, "correct"));
  for (const Dragged& d : DraggedItems()) EXPECT_TRUE(Untidy(d)) << d.script;
  ASSERT_EQ(Copies().size(), 1u);
  EXPECT_FLOAT_EQ(Copies()[0]->position().x, eng().pointerPosition().x);
  EXPECT_FLOAT_EQ(Copies()[0]->position().y, eng().pointerPosition().y);
  Release();
  EXPECT_TRUE(Copies().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Places, WrongTagTest,
    ::testing::Values(WrongCase{"Bookshelf", "FloorPens"}, WrongCase{"Couch", "CouchMug"},
                      WrongCase{"LampTable", "FloorPens"}, WrongCase{"MugTable", "FloorTrash"},
                      WrongCase{"Sideboard", "FloorBooks"}, WrongCase{"Bin", "FloorPens"},
                      // Only water reaches the plant.
                      WrongCase{"Plant", "FloorBooks"}, WrongCase{"Plant", "WindowCushion"},
                      WrongCase{"Plant", "FloorLamp"}, WrongCase{"Plant", "CouchMug"},
                      WrongCase{"Plant", "FloorPens"}, WrongCase{"Plant", "FloorTrash"}),
    [](const auto& info) { return std::string(info.param.place) + "_" + info.param.wrongLoose; });

class PaintingTest : public LivingRoomTest {
 protected:
  void SetUp() override {
    LivingRoomTest::SetUp();
    OpenRoom();
  }
  bool Turned() { return Obj(kPainting).animator->GetBool("rotatePainting"); }
};

TEST_F(PaintingTest, HangsCrookedUntilTappedThenTurnsStraight) {
  EXPECT_NEAR(PaintingAngle(), 12, 0.01);
  const size_t heard = runtime.heard().size();
  Tap(kPainting);
  EXPECT_TRUE(StartedSince(heard, "correct"));
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 1);
  EXPECT_TRUE(Turned());
  Seconds(0.5);
  EXPECT_NEAR(PaintingAngle(), 0, 0.01);
}

TEST_F(PaintingTest, ASecondTapDoesNothing) {
  Tap(kPainting);
  Seconds(0.5);
  const size_t heard = runtime.heard().size();
  Tap(kPainting);
  Seconds(0.5);
  EXPECT_FALSE(StartedSince(heard, "correct"));
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 1);
  EXPECT_TRUE(Turned());
  EXPECT_NEAR(PaintingAngle(), 0, 0.01);
}

// The reset hangs it back at the tilt the scene gave it, at rest, and a tap counts again.
TEST_F(PaintingTest, ResetHangsItCrookedAgainAtRest) {
  Tap(kPainting);
  Seconds(0.5);
  game::Painting::resetVars = true;
  Frames(1);
  EXPECT_FALSE(game::Painting::resetVars);
  EXPECT_FALSE(Turned());
  EXPECT_NEAR(PaintingAngle(), 12, 0.01);
  EXPECT_NEAR(Obj(kPainting).rotation.ZDegrees(), 12, 0.01);
  Seconds(1);
  EXPECT_NEAR(PaintingAngle(), 12, 0.01) << "at rest, not drifting";
  Tap(kPainting);
  EXPECT_EQ(game::LivingRoomControls::itemsCount, 2);
  EXPECT_TRUE(Turned());
}

TEST_F(PaintingTest, ResetHalfwayThroughTheTurnStillHangsItCrooked) {
  Tap(kPainting);
  Frames(6);
  ASSERT_GT(PaintingAngle(), 0.5f);
  ASSERT_LT(PaintingAngle(), 11.5f);
  game::Painting::resetVars = true;
  Seconds(1);
  EXPECT_NEAR(PaintingAngle(), 12, 0.01);
  EXPECT_FALSE(Turned());
}

// After the celebration the flags are still raised when the next visit opens: the fresh painting
// resets in its first frame and must keep its tilt.
using NextVisitTest = LivingRoomTest;

TEST_F(NextVisitTest, APaintingResetInItsFirstFrameKeepsTheSceneTilt) {
  game::LivingRoomControls::ResetVars();
  OpenRoom();
  EXPECT_FALSE(game::Painting::resetVars);
  EXPECT_FALSE(Obj(kPainting).animator->GetBool("rotatePainting"));
  EXPECT_NEAR(PaintingAngle(), 12, 0.01);
  Seconds(1);
  EXPECT_NEAR(PaintingAngle(), 12, 0.01);
}

}  // namespace
}  // namespace living_room_test
