#include "game/game.h"
#include "shell/hold_gate.h"
#include "shell/house_controls.h"
#include "shell/sound_script.h"

namespace game {

void RegisterShellScripts(engine::ScriptRegistry& r) {
  r.Add<SoundScript>("SoundScript");
  r.Add<Control>("Control");
  r.Add<HouseControls>("HouseControls");
  r.Add<HoldGate>("HoldGate");
}

void ResetShellStatics() {
  SoundScript::muted = false;
  HoldGate::kiosk = false;
}

}  // namespace game
