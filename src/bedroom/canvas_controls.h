// The bedroom, "Room Scene": the room screen whose closet, desk, wallpaper and window open the four
// hunt screens, the way back from each, and the scene menu.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "bedroom/collectible_hunt.h"
#include "shell/scene_menu.h"
#include "shell/scene_names.h"

namespace game {

class CanvasControls : public SceneMenu {
 public:
  engine::ObjRef instructionsRoom;
  engine::ObjRef instructionsDesk;
  engine::ObjRef instructionsPool;
  engine::ObjRef instructionsSpace;
  engine::ObjRef instructionsCloset;
  engine::ObjRef roomCanvas;
  engine::ObjRef closetCanvas;
  engine::ObjRef deskCanvas;
  engine::ObjRef wallpaperCanvas;
  engine::ObjRef windowCanvas;
  engine::ObjRef loadingCloset;
  engine::ObjRef loadingDesk;
  engine::ObjRef loadingSpace;
  engine::ObjRef loadingPool;
  engine::AudioRef backgroundMusic;
  engine::AudioRef buttonclick;

  CanvasControls()
      : SceneMenu({"buttonclick", &buttonclick}, {"backgroundMusic", &backgroundMusic}) {}
  void Bind(engine::Binder& b) override;
  // The room screen and the four hunt screens, of which one is shown at a time.
  std::array<const engine::ObjRef*, 5> screens() const {
    return {&roomCanvas, &closetCanvas, &deskCanvas, &wallpaperCanvas, &windowCanvas};
  }

  void OnClickInstructionsRoom() { OpenInstructions(instructionsRoom); }
  void OnClickInstructionsDesk() { OpenInstructions(instructionsDesk); }
  void OnClickInstructionsPool() { OpenInstructions(instructionsPool); }
  void OnClickInstructionsCloset() { OpenInstructions(instructionsCloset); }
  void OnClickInstructionsSpace() { OpenInstructions(instructionsSpace); }
  void OnClickMainMenu() { ShowMainMenu(); }
  void OnClickResume() {
    HidePanels({&mainMenu, &instructionsSpace, &instructionsRoom, &instructionsPool,
                &instructionsDesk, &instructionsCloset});
  }
  void OnClickExit() { Exit(); }

  void OnClickCloset();
  void OnClickDesk();
  void OnClickWallPaper();
  void OnClickWindow();

  void OnClickBackCloset() { BackToRoom(loadingCloset, closetCanvas, kClothesTag); }
  void OnClickBackDesk() { BackToRoom(loadingDesk, deskCanvas, {}); }
  void OnClickBackSpace() { BackToRoom(loadingSpace, wallpaperCanvas, {}); }
  void OnClickBackPool() { BackToRoom(loadingPool, windowCanvas, kPoolTag); }
  void OnClickBackHouse() { ChangeScene(kHouseScene); }

 private:
  // Hides the first active object with the tag after the wait, if there is one then.
  engine::RoutineHandle Wait(float waitTime, std::string tagname);
  void OpenHunt(bool& spawnFlag, const engine::ObjRef& huntScreen, std::string_view loadingTag);
  void BackToRoom(const engine::ObjRef& loading, const engine::ObjRef& huntScreen,
                  std::string_view copyTag);

  engine::RoutineHandle routine;
};

}  // namespace game
