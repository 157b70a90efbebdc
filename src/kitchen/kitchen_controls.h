// The kitchen, "Kitchen Scene": the kitchen screen from which the child picks one of four
// recipes, the recipe screens, the kitchen's menu with one instructions panel per screen, and the
// way back to the house.
#pragma once

#include <array>

#include "shell/scene_menu.h"
#include "shell/scene_names.h"

namespace game {

class KitchenControls : public SceneMenu {
 public:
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

  KitchenControls() : SceneMenu({"buttonclick", &buttonclick}, {"mainTheme", &mainTheme}) {}
  void Bind(engine::Binder& b) override;
  // The kitchen screen and the four recipe screens, of which one is shown at a time.
  std::array<const engine::ObjRef*, 5> screens() const {
    return {&kitchenCanvas, &cakeCanvas, &pancakeCanvas, &burgerCanvas, &pizzaCanvas};
  }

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
  void OnClickBackHouse() { ChangeScene(kHouseScene); }

 private:
  void Enter(const engine::ObjRef& recipeCanvas);
  // The game on the screen left behind resets itself when its screen is next shown.
  void Leave(const engine::ObjRef& recipeCanvas, bool& resetVars);
};

}  // namespace game
