#include "game/game.h"

namespace game {

void RegisterBedroomScripts(engine::ScriptRegistry&) {}
void ResetBedroomStatics() {}

}  // namespace game
