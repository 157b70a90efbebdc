// The living room's controller: its scene menu, the tidy counter, and the celebration that sends
// the child back to the hub once all eight things are tidied.
#pragma once

#include "shell/scene_menu.h"

namespace game {

class LivingRoomControls : public SceneMenu {
 public:
  // Things tidied in this visit, 0 to 8; each tidy item adds one.
  static inline int itemsCount = 0;

  engine::ObjRef loadingScreen;
  engine::ObjRef mainMenu;
  engine::ObjRef instructions;
  engine::ObjRef clap;
  engine::AudioRef clapping;
  engine::AudioRef musicTheme;
  engine::AudioRef buttonclicked;
  engine::ObjRef volumeBtn;
  const engine::Sprite* soundOnSprite = nullptr;
  const engine::Sprite* soundOffSprite = nullptr;

  LivingRoomControls()
      : SceneMenu({&mainMenu, &loadingScreen, &volumeBtn, &soundOnSprite, &soundOffSprite,
                   &buttonclicked, &musicTheme}) {}
  void Bind(engine::Binder& b) override;
  void Start() override;
  void Update() override;

  void OnClickInstructions() { OpenInstructions(instructions); }
  void OnClickMainMenu() { ShowMainMenu(); }
  void OnClickResume() { HidePanels({&mainMenu, &instructions}); }
  void OnClickExit() { Exit(ResetVars); }
  void OnClickBackHouse() { ChangeScene("House Scene", ResetVars); }

  // Raises every tidy item's reset flag, so the next visit finds the room untidy again.
  static void ResetVars();

 private:
  void WaitAndYay(float waitTime);
  void WaitAndExitClap(float waitTime);

  engine::RoutineHandle routine;
  engine::RoutineHandle routineExitClap;
};

}  // namespace game
