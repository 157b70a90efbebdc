#include "game/game.h"
#include "shell/drag_copy.h"
#include "shell/house_controls.h"
#include "shell/sound_script.h"

namespace game {

void RegisterShellScripts(engine::ScriptRegistry& r) {
  r.Add<SoundScript>("SoundScript");
  r.Add<Control>("Control");
  r.Add<HouseControls>("HouseControls");
  r.Add<CakeDrag>("CakeDrag");
  r.Add<PancakeDrag>("PancakeDrag");
  r.Add<BurgerDrag>("BurgerDrag");
  r.Add<PizzaDrag>("PizzaDrag");
  r.Add<DraggableObjectsScript>("DraggableObjectsScript");
}

void ResetShellStatics() {
  SoundScript::muted = false;
}

}  // namespace game
