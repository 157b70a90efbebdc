// The kitchen, "Kitchen Scene": the kitchen screen from which the child picks one of four
// recipes, the recipe screens, the kitchen's menu with one instructions panel per screen, and the
// way back to the house.
#pragma once

#include "shell/scene_menu.h"

namespace game {

class KitchenControls : public SceneMenu {
 public:
  engine::ObjRef loadingScreen;
  engine::ObjRef mainMenu;
  engine::ObjRef instructionsKitchen;
  engine::ObjRef instructionsCake;
  engine::ObjRef instructionsPancake;
  engine::ObjRef instructionsBurger;
  engine::ObjRef instructionsPizza;
  engine::ObjRef kitchenCanvas;
  engine::ObjRef burgerCanvas;
  engine::ObjRef cakeCanvas;
  engine::ObjRef pancakeCanvas;
  engine::ObjRef pizzaCanvas;
  engine::AudioRef mainTheme;
  engine::AudioRef buttonclick;
  engine::ObjRef volumeBtn;
  const engine::Sprite* soundOnSprite = nullptr;
  const engine::Sprite* soundOffSprite = nullptr;

  KitchenControls()
      : SceneMenu({&mainMenu, &loadingScreen, &volumeBtn, &soundOnSprite, &soundOffSprite,
                   &buttonclick, &mainTheme}) {}
  void Bind(engine::Binder& b) override;

  void OnClickInstructionsKitchen() { OpenInstructions(instructionsKitchen); }
  void OnClickInstructionsCake() { OpenInstructions(instructionsCake); }
  void OnClickInstructionsPancake() { OpenInstructions(instructionsPancake); }
  void OnClickInstructionsBurger() { OpenInstructions(instructionsBurger); }
  void OnClickInstructionsPizza() { OpenInstructions(instructionsPizza); }
  void OnClickMainMenu() { ShowMainMenu(); }
  void OnClickResume() {
    HidePanels({&mainMenu, &instructionsPizza, &instructionsBurger, &instructionsPancake,
                &instructionsCake, &instructionsKitchen});
  }
  void OnClickExit() { Exit(); }

  void OnClickCake() { Enter(cakeCanvas); }
  void OnClickPancake() { Enter(pancakeCanvas); }
  void OnClickBurger() { Enter(burgerCanvas); }
  void OnClickPizza() { Enter(pizzaCanvas); }
  void OnClickBackCake();
  void OnClickBackPancake();
  void OnClickBackBurger();
  void OnClickBackPizza();
  void OnClickBackHouse() { ChangeScene("House Scene"); }

 private:
  void Enter(const engine::ObjRef& recipeCanvas);
  // The game on the screen left behind resets itself when its screen is next shown.
  void Leave(const engine::ObjRef& recipeCanvas, bool& resetVars);
};

}  // namespace game
