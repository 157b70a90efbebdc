// The hub, "House Scene": the house whose rooms the child enters.
#pragma once

#include <string>

#include "shell/scene_menu.h"

namespace game {

class HouseControls : public SceneMenu {
 public:
  engine::ObjRef loadingScreen;
  engine::ObjRef mainMenu;
  engine::ObjRef instructions;
  engine::AudioRef buttonclick;
  engine::AudioRef musicTheme;
  engine::ObjRef volumeBtn;
  const engine::Sprite* soundOnSprite = nullptr;
  const engine::Sprite* soundOffSprite = nullptr;

  HouseControls()
      : SceneMenu({&mainMenu, &loadingScreen, &volumeBtn, &soundOnSprite, &soundOffSprite,
                   &buttonclick, &musicTheme}) {}
  void Bind(engine::Binder& b) override;

  void OnClickPlay();
  void OnClickInstructions() { OpenInstructions(instructions); }
  void OnClickResume() { HidePanels({&instructions}); }
  void OnClickMainMenuFromHouse() { ShowMainMenu(); }
  void OnClickExit() { Exit(); }
  void OnClickKitchen() { ChangeScene("Kitchen Scene"); }
  void OnClickRoom() { ChangeScene("Room Scene"); }
  void OnClickLivingRoom();

  // Wide screens (twice as wide as high, and every Android device) get the wide living room.
  static std::string ChooseLivingRoom(engine::Engine& engine);
};

}  // namespace game
