/*
 * Registers the living room's scripts by class name and clears its static state, the tidy count
 * and the reset flags.
 */
#include "game/game.h"
#include "living_room/living_room_controls.h"
#include "living_room/tidy_items.h"
#include "living_room/tidy_room.h"

namespace game {

void RegisterLivingRoomScripts(engine::ScriptRegistry& r) {
  r.Add<LivingRoomControls>("LivingRoomControls");
  r.Add<Books>("Books");
  r.Add<Cushion>("Cushion");
  r.Add<Lamp>("Lamp");
  r.Add<Mug>("Mug");
  r.Add<Pens>("Pens");
  r.Add<Plant>("Plant");
  r.Add<Trash>("Trash");
  r.Add<Painting>("Painting");
  r.Add<TidyRoom>("TidyRoom");
  r.Add<DraggableObjectsScript>("DraggableObjectsScript");
}

void ResetLivingRoomStatics() {
  LivingRoomControls::itemsCount = 0;
  // False means that no reset is pending, the opposite of what LivingRoomControls::ResetVars
  // leaves behind.
  for (bool* flag : kTidyResetFlags) *flag = false;
}

}  // namespace game
