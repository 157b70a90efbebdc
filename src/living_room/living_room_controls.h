// The living room's controller: its scene menu, the tidy counter, and the celebration that sends
// the child back to the hub once all eight things are tidied.
#pragma once

#include <iterator>

#include "living_room/tidy_items.h"
#include "shell/scene_menu.h"
#include "shell/scene_names.h"

namespace game {

class LivingRoomControls : public SceneMenu {
 public:
  // The things to tidy (8), the painting among them: one for each tidy item's reset flag.
  static constexpr int kItems = static_cast<int>(std::size(kTidyResetFlags));
  // Things tidied in this visit, 0 to 8; each tidy item adds one.
  static inline int itemsCount = 0;

  engine::ObjRef instructions;
  engine::ObjRef clap;
  engine::AudioRef clapping;
  engine::AudioRef musicTheme;
  engine::AudioRef buttonclicked;

  LivingRoomControls()
      : SceneMenu({"buttonclicked", &buttonclicked}, {"musicTheme", &musicTheme}) {}
  void Bind(engine::Binder& b) override;
  void Start() override;
  void Update() override;

  void OnClickInstructions() { OpenInstructions(instructions); }
  void OnClickMainMenu() { ShowMainMenu(); }
  void OnClickResume() { HidePanels({&mainMenu, &instructions}); }
  void OnClickExit() { Exit(ResetVars); }
  void OnClickBackHouse() { ChangeScene(kHouseScene, ResetVars); }

  // Raises every tidy item's reset flag, so the next visit finds the room untidy again.
  static void ResetVars();

 private:
  void WaitAndYay(float waitTime);
  void WaitAndExitClap(float waitTime);

  engine::RoutineHandle routine;
  engine::RoutineHandle routineExitClap;
};

}  // namespace game
