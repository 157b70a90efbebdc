#include "living_room/living_room_controls.h"

#include "living_room/tidy_items.h"
#include "platform/engine.h"

namespace game {

void LivingRoomControls::Bind(engine::Binder& b) {
  b.Field("loadingScreen", loadingScreen);
  b.Field("mainMenu", mainMenu);
  b.Field("instructions", instructions);
  b.Field("clap", clap);
  b.Field("clapping", clapping);
  b.Field("musicTheme", musicTheme);
  b.Field("buttonclicked", buttonclicked);
  b.Field("volumeBtn", volumeBtn);
  b.Field("soundOnSprite", soundOnSprite);
  b.Field("soundOffSprite", soundOffSprite);
  b.Handler("OnClickMute", &LivingRoomControls::OnClickMute);
  b.Handler("OnClickBackHouse", &LivingRoomControls::OnClickBackHouse);
  b.Handler("OnClickInstructions", &LivingRoomControls::OnClickInstructions);
  b.Handler("OnClickMainMenu", &LivingRoomControls::OnClickMainMenu);
  b.Handler("OnClickResume", &LivingRoomControls::OnClickResume);
  b.Handler("OnClickExit", &LivingRoomControls::OnClickExit);
}

void LivingRoomControls::Start() {
  itemsCount = 0;
  SceneMenu::Start();
}

void LivingRoomControls::Update() {
  // Back to 0 at once, so the celebration starts only once.
  if (itemsCount == 8) {
    itemsCount = 0;
    WaitAndYay(0.5f);
  }
  SceneMenu::Update();
}

void LivingRoomControls::ResetVars() {
  Painting::resetVars = true;
  Mug::resetVars = true;
  Lamp::resetVars = true;
  Books::resetVars = true;
  Cushion::resetVars = true;
  Pens::resetVars = true;
  Trash::resetVars = true;
  Plant::resetVars = true;
  itemsCount = 0;
}

void LivingRoomControls::WaitAndYay(float waitTime) {
  routine = StartRoutine(waitTime, [this] {
    clapping.Play();
    Show(clap);
    WaitAndExitClap(4.4f);
  });
}

// No loading picture and no click: the applause leads straight back to the house.
void LivingRoomControls::WaitAndExitClap(float waitTime) {
  routineExitClap = StartRoutine(waitTime, [this] {
    Hide(clap);
    ResetVars();
    engine().LoadScene("House Scene");
  });
}

}  // namespace game
