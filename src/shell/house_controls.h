// The hub, "House Scene": the house whose rooms the child enters.
#pragma once

#include <string>

#include "shell/scene_menu.h"
#include "shell/scene_names.h"

namespace game {

class HouseControls : public SceneMenu {
 public:
  engine::ObjRef instructions;
  engine::AudioRef buttonclick;
  engine::AudioRef musicTheme;

  HouseControls() : SceneMenu({"buttonclick", &buttonclick}, {"musicTheme", &musicTheme}) {}
  void Bind(engine::Binder& b) override;

  void OnClickPlay();
  void OnClickInstructions() { OpenInstructions(instructions); }
  void OnClickResume() { HidePanels({&instructions}); }
  void OnClickMainMenuFromHouse() { ShowMainMenu(); }
  void OnClickExit() { Exit(); }
  void OnClickKitchen() { ChangeScene(kKitchenScene); }
  void OnClickRoom() { ChangeScene(kBedroomScene); }
  void OnClickLivingRoom();

  // Wide screens (twice as wide as high, and every Android device) get the wide living room.
  static std::string ChooseLivingRoom(engine::Engine& engine);
};

}  // namespace game
