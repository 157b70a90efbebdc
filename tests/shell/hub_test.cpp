// The hub on the real scene files: what a child sees and hears, in the order it happens.
#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace {

using engine::HeardEvent;

class Hub : public testing_support::GameTest {};

struct RoomButton {
  const char* button;
  const char* scene;
};

class HubRooms : public Hub, public ::testing::WithParamInterface<RoomButton> {};

// The loading picture comes first, then the click, then the new scene.
TEST_P(HubRooms, ShowLoadingPictureThenClickThenLoad) {
  Open("House Scene");
  runtime.ClearHeard();
  Tap(GetParam().button);
  std::vector<std::string> order;
  for (const HeardEvent& e : runtime.heard()) {
    if (e.kind == HeardEvent::Kind::kShow && e.what == "Hub/LoadingScreen")
      order.push_back("loading");
    if (e.kind == HeardEvent::Kind::kSoundStart && e.what == "click") order.push_back("click");
    if (e.kind == HeardEvent::Kind::kSceneLoad) order.push_back(e.what);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"loading", "click", GetParam().scene}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, HubRooms,
                         ::testing::Values(RoomButton{"Hub/KitchenButton", "Kitchen Scene"},
                                           RoomButton{"Hub/BedroomButton", "Room Scene"},
                                           RoomButton{"Hub/LivingRoomButton",
                                                      "Living Room Scene 1"}));

// The start scene's loader polls the background load once a frame and ends with its scene.
TEST_F(Hub, TheLoaderOpensTheHubInTheBackground) {
  Open("Start Scene");
  EXPECT_EQ(eng().sceneName(), "Start Scene");
  EXPECT_EQ(eng().pendingRoutines(), 1u);  // Loading, polling
  Frames(1);
  EXPECT_EQ(eng().sceneName(), "House Scene2");
  EXPECT_EQ(eng().pendingRoutines(), 0u);
}

}  // namespace
