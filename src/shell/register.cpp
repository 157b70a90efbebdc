#include "game/game.h"

namespace game {

void RegisterShellScripts(engine::ScriptRegistry&) {}
void ResetShellStatics() {}

}  // namespace game
