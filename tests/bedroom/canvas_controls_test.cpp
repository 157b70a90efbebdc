// The bedroom's controller on the real "Room Scene": entering and leaving the hunts, the spawn
// flags, and the way back to the house.
#include <gtest/gtest.h>

#include "bedroom/bedroom_test_support.h"
#include "platform/engine.h"

namespace bedroom_test {
namespace {

using Kind = engine::HeardEvent::Kind;

class CanvasControlsTest : public BedroomTest {
 protected:
  void SetUp() override {
    BedroomTest::SetUp();
    runtime.RecordShowHide(true);
    OpenRoom();
  }
  // Where in what was seen and heard an event first happened after `from`, or -1.
  int IndexOf(size_t from, Kind kind, const std::string& what) const {
    const auto& h = runtime.heard();
    for (size_t i = from; i < h.size(); ++i)
      if (h[i].kind == kind && h[i].what == what) return static_cast<int>(i);
    return -1;
  }
};

class EveryEntry : public CanvasControlsTest, public ::testing::WithParamInterface<Hunt> {};

INSTANTIATE_TEST_SUITE_P(Bedroom, EveryEntry, ::testing::ValuesIn(kAllHunts),
                         [](const auto& info) { return std::string(info.param.screen); });

// The click comes first; the hunt screen replaces the room screen in the same frame.
TEST_P(EveryEntry, ClickThenTheHuntScreenReplacesTheRoom) {
  const Hunt& h = GetParam();
  const size_t from = runtime.heard().size();
  Tap(h.entry);
  const int click = IndexOf(from, Kind::kSoundStart, "click");
  const int shown = IndexOf(from, Kind::kShow, h.screen);
  const int hidden = IndexOf(from, Kind::kHide, "RoomCanvas");
  ASSERT_GE(click, 0);
  EXPECT_LT(click, shown);
  EXPECT_LT(shown, hidden);
  EXPECT_EQ(runtime.heard()[static_cast<size_t>(shown)].time,
            runtime.heard()[static_cast<size_t>(hidden)].time);
}

// A flag raised while its screen is hidden waits: the hunt starts only once the screen shows.
TEST_P(EveryEntry, SpawnFlagWaitsForItsScreen) {
  const Hunt& h = GetParam();
  bool* flag = h.spawnFlag;
  *flag = true;
  Seconds(2);
  EXPECT_TRUE(*flag);
  EXPECT_FALSE(Shown(Path(h, "Popup")));
  Obj(h.screen).SetActive(true);
  Frames(1);
  EXPECT_FALSE(*flag);
  Frames(59);
  EXPECT_FALSE(Shown(Path(h, "Popup")));
  Frames(1);
  EXPECT_TRUE(Shown(Path(h, "Popup")));
}

// Going back touches only the buttons of the screen being left: hidden screens keep theirs.
TEST_F(CanvasControlsTest, BackReenablesOnlyTheButtonsOfTheScreenLeft) {
  Obj("DeskCanvas/Item2").button->interactable = false;
  Tap(kCloset.entry);
  Seconds(1);
  Tap(Item(kCloset, ItemShowingTarget(kCloset)));
  ASSERT_FALSE(Obj(Item(kCloset, ItemShowingTarget(kCloset))).button->interactable);
  Tap("ClosetCanvas/BackButton");
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(Obj(Item(kCloset, k)).button->interactable);
  EXPECT_FALSE(Obj("DeskCanvas/Item2").button->interactable);
}

// With its copy already gone the closet's back step skips the removal and does the rest.
TEST_F(CanvasControlsTest, BackWithNoCopyLeftStillReturnsToTheRoom) {
  Tap(kCloset.entry);
  eng().Destroy(*eng().FindWithTag("clothes"));
  Frames(1);
  const size_t templates = Obj("Templates").children().size();
  Tap("ClosetCanvas/BackButton");
  EXPECT_TRUE(Shown("RoomCanvas"));
  EXPECT_FALSE(Shown("ClosetCanvas"));
  EXPECT_TRUE(Shown("ClosetCanvas/Loading"));
  EXPECT_EQ(Obj("Templates").children().size(), templates);
}

TEST_F(CanvasControlsTest, HomeShowsTheLoadingPictureBeforeTheClickAndTheLoad) {
  const size_t from = runtime.heard().size();
  Tap("RoomCanvas/BackButton");
  const int loading = IndexOf(from, Kind::kShow, "LoadingScreen");
  const int click = IndexOf(from, Kind::kSoundStart, "click");
  const int load = IndexOf(from, Kind::kSceneLoad, "House Scene");
  ASSERT_GE(loading, 0);
  EXPECT_LT(loading, click);
  EXPECT_LT(click, load);
}

TEST_F(CanvasControlsTest, BackKeyOpensTheMenu) {
  eng().PressBack();
  EXPECT_TRUE(Shown("MainMenu"));
}

// Resume closes whichever panel is open, and the menu with it.
TEST_F(CanvasControlsTest, ResumeClosesEveryPanel) {
  for (const char* panel : {"InstructionsRoom", "InstructionsCloset", "InstructionsDesk",
                            "InstructionsSpace", "InstructionsPool"}) {
    Obj(panel).SetActive(true);
    Obj("MainMenu").SetActive(true);
    Tap(std::string(panel) + "/Panel/ResumeButton");
    EXPECT_FALSE(Shown(panel)) << panel;
    EXPECT_FALSE(Shown("MainMenu")) << panel;
  }
}

}  // namespace
}  // namespace bedroom_test
