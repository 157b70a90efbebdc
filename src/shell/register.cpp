/*
 * Registers the shell's scripts by name and puts its static flags back to false.
 */
#include "game/game.h"
#include "shell/hold_gate.h"
#include "shell/house_controls.h"
#include "shell/loader.h"
#include "shell/sound_script.h"
#include "shell/stickers.h"

namespace game {

void RegisterShellScripts(engine::ScriptRegistry& r) {
  r.Add<SoundScript>("SoundScript");
  r.Add<Control>("Control");
  r.Add<HouseControls>("HouseControls");
  r.Add<HoldGate>("HoldGate");
  r.Add<StickerWatch>("StickerWatch");
  r.Add<StickerShelf>("StickerShelf");
}

// Neither flag belongs to an instance, so destroying the scripts leaves both values standing.
void ResetShellStatics() {
  SoundScript::muted = false;
  HoldGate::kiosk = false;
}

}  // namespace game
