// The game's scripts, registered by class name for the scene files, room by room.
#pragma once

#include "platform/script_registry.h"

namespace game {

void RegisterScripts(engine::ScriptRegistry& registry);
// Puts every static flag back to its value at process start (tests begin from a fresh process).
void ResetStatics();

// Each room's own part of the two above.
void RegisterShellScripts(engine::ScriptRegistry& registry);
void RegisterKitchenScripts(engine::ScriptRegistry& registry);
void RegisterLivingRoomScripts(engine::ScriptRegistry& registry);
void RegisterBedroomScripts(engine::ScriptRegistry& registry);
void ResetShellStatics();
void ResetKitchenStatics();
void ResetLivingRoomStatics();
void ResetBedroomStatics();

}  // namespace game
