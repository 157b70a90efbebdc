#include "game/game.h"
#include "shell/house_controls.h"
#include "shell/sound_script.h"

namespace game {

void RegisterShellScripts(engine::ScriptRegistry& r) {
  r.Add<SoundScript>("SoundScript");
  r.Add<Control>("Control");
  r.Add<HouseControls>("HouseControls");
}

void ResetShellStatics() {
  SoundScript::muted = false;
}

}  // namespace game
