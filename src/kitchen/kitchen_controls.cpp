/*
 * Wires the kitchen's fields and button handlers and switches between its screens. Entering a
 * recipe shows its canvas and hides the kitchen; leaving does the reverse and raises that recipe
 * class's static flag. The recipe's own Update consumes the flag, so the reset itself happens
 * there and not here.
 */
#include "kitchen/kitchen_controls.h"

#include "kitchen/blender_recipe.h"
#include "kitchen/stacking_recipe.h"

namespace game {

void KitchenControls::Bind(engine::Binder& b) {
  // mainTheme and buttonclick are not among the fields below: the constructor hands their names
  // and addresses to SceneMenu.
  SceneMenu::Bind(b);
  b.Field("instructionsKitchen", instructionsKitchen);
  b.Field("instructionsCake", instructionsCake);
  b.Field("instructionsPancake", instructionsPancake);
  b.Field("instructionsBurger", instructionsBurger);
  b.Field("instructionsPizza", instructionsPizza);
  b.Field("kitchenCanvas", kitchenCanvas);
  b.Field("burgerCanvas", burgerCanvas);
  b.Field("cakeCanvas", cakeCanvas);
  b.Field("pancakeCanvas", pancakeCanvas);
  b.Field("pizzaCanvas", pizzaCanvas);
  b.Handler("OnClickInstructionsKitchen", &KitchenControls::OnClickInstructionsKitchen);
  b.Handler("OnClickInstructionsCake", &KitchenControls::OnClickInstructionsCake);
  b.Handler("OnClickInstructionsPancake", &KitchenControls::OnClickInstructionsPancake);
  b.Handler("OnClickInstructionsBurger", &KitchenControls::OnClickInstructionsBurger);
  b.Handler("OnClickInstructionsPizza", &KitchenControls::OnClickInstructionsPizza);
  b.Handler("OnClickMainMenu", &KitchenControls::OnClickMainMenu);
  b.Handler("OnClickResume", &KitchenControls::OnClickResume);
  b.Handler("OnClickExit", &KitchenControls::OnClickExit);
  b.Handler("OnClickCake", &KitchenControls::OnClickCake);
  b.Handler("OnClickPancake", &KitchenControls::OnClickPancake);
  b.Handler("OnClickBurger", &KitchenControls::OnClickBurger);
  b.Handler("OnClickPizza", &KitchenControls::OnClickPizza);
  b.Handler("OnClickBackCake", &KitchenControls::OnClickBackCake);
  b.Handler("OnClickBackPancake", &KitchenControls::OnClickBackPancake);
  b.Handler("OnClickBackBurger", &KitchenControls::OnClickBackBurger);
  b.Handler("OnClickBackPizza", &KitchenControls::OnClickBackPizza);
  b.Handler("OnClickBackHouse", &KitchenControls::OnClickBackHouse);
}

void KitchenControls::Enter(const engine::ObjRef& recipeCanvas) {
  Click();
  Show(recipeCanvas);
  Hide(kitchenCanvas);
}

void KitchenControls::Leave(const engine::ObjRef& recipeCanvas, bool& resetVars) {
  Click();
  // Raising the flag changes nothing in the recipe yet. Left with three ingredients in, the cake
  // keeps counter at 3 until its next Update calls ResetVars, which puts it back to 0.
  resetVars = true;
  Show(kitchenCanvas);
  Hide(recipeCanvas);
}

// Each back handler must pair a canvas with the flag of the class that plays on it, or another
// recipe would reset and this one would stay half filled.
void KitchenControls::OnClickBackCake() {
  Leave(cakeCanvas, CakeScript::resetVars);
}
void KitchenControls::OnClickBackPancake() {
  Leave(pancakeCanvas, PancakeScript::resetVars);
}
void KitchenControls::OnClickBackBurger() {
  Leave(burgerCanvas, BurgerScript::resetVars);
}
void KitchenControls::OnClickBackPizza() {
  Leave(pizzaCanvas, PizzaScript::resetVars);
}

}  // namespace game
