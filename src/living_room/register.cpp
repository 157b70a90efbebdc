#include "game/game.h"

namespace game {

void RegisterLivingRoomScripts(engine::ScriptRegistry&) {}
void ResetLivingRoomStatics() {}

}  // namespace game
