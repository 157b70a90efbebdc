// The bedroom, "Room Scene": the room screen whose closet, desk, wallpaper and window open the four
// hunt screens, the way back from each, and the scene menu.
#pragma once

#include <string>
#include <string_view>

#include "shell/scene_menu.h"

namespace game {

class CanvasControls : public SceneMenu {
 public:
  engine::ObjRef loadingScreen;
  engine::ObjRef mainMenu;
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
  engine::ObjRef volumeBtn;
  const engine::Sprite* soundOnSprite = nullptr;
  const engine::Sprite* soundOffSprite = nullptr;

  CanvasControls()
      : SceneMenu({&mainMenu, &loadingScreen, &volumeBtn, &soundOnSprite, &soundOffSprite,
                   &buttonclick, &backgroundMusic}) {}
  void Bind(engine::Binder& b) override;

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

  void OnClickBackCloset() { BackToRoom(loadingCloset, closetCanvas, "clothes"); }
  void OnClickBackDesk() { BackToRoom(loadingDesk, deskCanvas, {}); }
  void OnClickBackSpace() { BackToRoom(loadingSpace, wallpaperCanvas, {}); }
  void OnClickBackPool() { BackToRoom(loadingPool, windowCanvas, "pool"); }
  void OnClickBackHouse() { ChangeScene("House Scene"); }

 private:
  // Hides the first active object with the tag after the wait, if there is one then.
  engine::RoutineHandle Wait(float waitTime, std::string tagname);
  void OpenHunt(bool& spawnFlag, const engine::ObjRef& huntScreen, std::string_view loadingTag);
  void BackToRoom(const engine::ObjRef& loading, const engine::ObjRef& huntScreen,
                  std::string_view copyTag);

  engine::RoutineHandle routine;
};

}  // namespace game
