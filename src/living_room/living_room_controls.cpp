/*
 * Watches the static itemsCount, which the tidy items raise, and turns a full room into applause,
 * a reset and the trip back to the house. ResetVars only raises flags; each item puts itself back
 * in its own Update.
 */
#include "living_room/living_room_controls.h"

#include "living_room/tidy_items.h"
#include "platform/engine.h"
#include "shell/celebration.h"

namespace game {

void LivingRoomControls::Bind(engine::Binder& b) {
  SceneMenu::Bind(b);
  b.Field("instructions", instructions);
  b.Field("clap", clap);
  b.Field("clapping", clapping);
  b.Handler("OnClickBackHouse", &LivingRoomControls::OnClickBackHouse);
  b.Handler("OnClickInstructions", &LivingRoomControls::OnClickInstructions);
  b.Handler("OnClickMainMenu", &LivingRoomControls::OnClickMainMenu);
  b.Handler("OnClickResume", &LivingRoomControls::OnClickResume);
  b.Handler("OnClickExit", &LivingRoomControls::OnClickExit);
}

void LivingRoomControls::Start() {
  // The count is static and would carry over from an earlier visit: starting at 3, it would reach
  // 8 after only five things.
  itemsCount = 0;
  SceneMenu::Start();
}

void LivingRoomControls::Update() {
  // Back to 0 at once, so the celebration starts only once.
  if (itemsCount == kItems) {
    itemsCount = 0;
    WaitAndYay(0.5f);
  }
  SceneMenu::Update();
}

void LivingRoomControls::ResetVars() {
  for (bool* flag : kTidyResetFlags) *flag = true;
  itemsCount = 0;
}

void LivingRoomControls::WaitAndYay(float waitTime) {
  routine = StartRoutine(waitTime, [this] {
    clapping.Play();
    Show(clap);
    WaitAndExitClap(kCelebrationSeconds);
  });
}

// No loading picture and no click: the applause leads straight back to the house.
void LivingRoomControls::WaitAndExitClap(float waitTime) {
  routineExitClap = StartRoutine(waitTime, [this] {
    Hide(clap);
    // The flags are static, so they can be raised before the scene changes without being lost
    // along with its objects.
    ResetVars();
    engine().LoadScene(kHouseScene);
  });
}

}  // namespace game
