/*
 * Registers the kitchen's controller, its recipe games and their drag scripts by class name, and
 * lowers the recipes' static reset flags. A flag left raised would make that recipe reset in its
 * first Update.
 */
#include "game/game.h"
#include "kitchen/blender_recipe.h"
#include "kitchen/kitchen_controls.h"
#include "kitchen/stacking_recipe.h"

namespace game {

void RegisterKitchenScripts(engine::ScriptRegistry& r) {
  r.Add<KitchenControls>("KitchenControls");
  r.Add<CakeScript>("CakeScript");
  r.Add<CakeDrag>("CakeDrag");
  r.Add<PancakeScript>("PancakeScript");
  r.Add<PancakeDrag>("PancakeDrag");
  r.Add<BurgerScript>("BurgerScript");
  r.Add<BurgerDrag>("BurgerDrag");
  r.Add<PizzaScript>("PizzaScript");
  r.Add<PizzaDrag>("PizzaDrag");
}

void ResetKitchenStatics() {
  CakeScript::resetVars = false;
  PancakeScript::resetVars = false;
  BurgerScript::resetVars = false;
  PizzaScript::resetVars = false;
}

}  // namespace game
