#include "shell/house_controls.h"

#include "platform/engine.h"

namespace game {

void HouseControls::Bind(engine::Binder& b) {
  b.Field("loadingScreen", loadingScreen);
  b.Field("mainMenu", mainMenu);
  b.Field("instructions", instructions);
  b.Field("buttonclick", buttonclick);
  b.Field("musicTheme", musicTheme);
  b.Field("volumeBtn", volumeBtn);
  b.Field("soundOnSprite", soundOnSprite);
  b.Field("soundOffSprite", soundOffSprite);
  b.Handler("OnClickPlay", &HouseControls::OnClickPlay);
  b.Handler("OnClickMute", &HouseControls::OnClickMute);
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
  if (device.IsAndroid()) return "Living Room Scene";
  return ratio() < 2 ? "Living Room Scene 1" : "Living Room Scene";
}

}  // namespace game
