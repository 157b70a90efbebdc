/*
 * Makes the bedroom's scripts available under their class names and lowers the four hunts' spawn
 * flags, which are static and so outlive the script objects that use them.
 */
#include "bedroom/canvas_controls.h"
#include "bedroom/collectible_hunt.h"
#include "game/game.h"

namespace game {

void RegisterBedroomScripts(engine::ScriptRegistry& r) {
  r.Add<CanvasControls>("CanvasControls");
  r.Add<ClosetRandomSpawning>("ClosetRandomSpawning");
  r.Add<DeskRandomSpawning>("DeskRandomSpawning");
  r.Add<SpaceRandomSpawning>("SpaceRandomSpawning");
  r.Add<PoolRandomSpawning>("PoolRandomSpawning");
}

void ResetBedroomStatics() {
  ClosetRandomSpawning::spawnCloset = false;
  DeskRandomSpawning::spawnDesk = false;
  SpaceRandomSpawning::spawnSpace = false;
  PoolRandomSpawning::spawnPool = false;
}

}  // namespace game
