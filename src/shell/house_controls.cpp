/*
 * Connects the hub's buttons to the shared menu actions and chooses between the two living room
 * scenes. Bind ties handler names to methods; the room handlers end in SceneMenu::ChangeScene, the
 * living room one asking ChooseLivingRoom for the scene first.
 */
#include "shell/house_controls.h"

#include "platform/engine.h"

namespace game {

void HouseControls::Bind(engine::Binder& b) {
  SceneMenu::Bind(b);
  b.Field("instructions", instructions);
  b.Handler("OnClickPlay", &HouseControls::OnClickPlay);
  b.Handler("OnClickInstructions", &HouseControls::OnClickInstructions);
  b.Handler("OnClickResume", &HouseControls::OnClickResume);
  b.Handler("OnClickMainMenuFromHouse", &HouseControls::OnClickMainMenuFromHouse);
  b.Handler("OnClickExit", &HouseControls::OnClickExit);
  b.Handler("OnClickKitchen", &HouseControls::OnClickKitchen);
  b.Handler("OnClickRoom", &HouseControls::OnClickRoom);
  b.Handler("OnClickLivingRoom", &HouseControls::OnClickLivingRoom);
}

void HouseControls::OnClickPlay() {
  Click();
  Hide(mainMenu);
}

void HouseControls::OnClickLivingRoom() {
  ChangeScene(ChooseLivingRoom(engine()));
}

std::string HouseControls::ChooseLivingRoom(engine::Engine& e) {
  const engine::Device& device = e.device();
  auto ratio = [&] {
    // A screen with no height yet counts as a narrow one rather than dividing by zero.
    return device.ScreenHeight() > 0 ? device.ScreenWidth() / device.ScreenHeight() : 0;
  };
  e.Log(std::to_string(ratio()));
  // Android is settled here, so for it the ratio is only logged.
  if (device.IsAndroid()) return std::string(kWideLivingRoomScene);
  // 1920x1080 falls below 2 and gets the narrow room; 2160x1080 is exactly 2 and gets the wide
  // one.
  return std::string(ratio() < 2 ? kNarrowLivingRoomScene : kWideLivingRoomScene);
}

}  // namespace game
