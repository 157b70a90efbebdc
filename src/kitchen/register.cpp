#include "game/game.h"

namespace game {

void RegisterKitchenScripts(engine::ScriptRegistry&) {}
void ResetKitchenStatics() {}

}  // namespace game
