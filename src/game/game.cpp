/*
 * Passes registration and the static reset on to the shell, kitchen, living room and bedroom, in
 * that order.
 */
#include "game/game.h"

namespace game {

void RegisterScripts(engine::ScriptRegistry& registry) {
  RegisterShellScripts(registry);
  RegisterKitchenScripts(registry);
  RegisterLivingRoomScripts(registry);
  RegisterBedroomScripts(registry);
}

void ResetStatics() {
  ResetShellStatics();
  ResetKitchenStatics();
  ResetLivingRoomStatics();
  ResetBedroomStatics();
}

}  // namespace game
