/*
 * Carries out the menu actions that scene controllers share. Start plays the theme, and Update
 * carries SoundScript::muted over to the button's picture and the master volume, so the flag
 * decides and the other two follow. Panels are switched through Show and Hide, which do nothing
 * for a handle that reads none.
 */
#include "shell/scene_menu.h"

#include "platform/engine.h"
#include "shell/sound_script.h"

namespace game {

void Show(const engine::ObjRef& object) {
  if (object) object->SetActive(true);
}

void Hide(const engine::ObjRef& object) {
  if (object) object->SetActive(false);
}

void SceneMenu::Bind(engine::Binder& b) {
  b.Field("loadingScreen", loadingScreen);
  b.Field("mainMenu", mainMenu);
  // Name and target both come from the controller: HouseControls has "buttonclick" bound into its
  // own member. The base constructor only stores these pointers, because the members they point to
  // are constructed after it.
  b.Field(click_.name, *click_.field);
  b.Field(theme_.name, *theme_.field);
  b.Field("volumeBtn", volumeBtn);
  b.Field("soundOnSprite", soundOnSprite);
  b.Field("soundOffSprite", soundOffSprite);
  b.Handler("OnClickMute", &SceneMenu::OnClickMute);
  b.Handler("OnClickClearProgress", &SceneMenu::OnClickClearProgress);
}

void SceneMenu::Start() {
  theme_.field->Play();
}

void SceneMenu::Update() {
  SyncVolumeButton();
}

void SceneMenu::ShowSoundState(bool muted) {
  if (engine::SceneObject* button = volumeBtn.get(); button && button->image)
    button->image->sprite = muted ? soundOnSprite : soundOffSprite;
  // Set even when the button or its image is absent, so muting does not depend on the picture.
  engine().audio().SetMasterVolume(muted ? 0.0f : 1.0f);
}

// Set every frame whether or not anything changed, so a new scene shows the state on its first.
void SceneMenu::SyncVolumeButton() {
  ShowSoundState(SoundScript::muted);
}

bool SceneMenu::VolumeButtonShowsSoundState() const {
  const engine::SceneObject* button = volumeBtn.get();
  if (!button || !button->image) return false;
  return button->image->sprite == (SoundScript::muted ? soundOnSprite : soundOffSprite);
}

void SceneMenu::OnClickMute() {
  SoundScript::muted = !SoundScript::muted;
  ShowSoundState(SoundScript::muted);
}

void SceneMenu::OnClickClearProgress() {
  Click();
  engine().progress().Clear();
}

void SceneMenu::OpenInstructions(const engine::ObjRef& panel) {
  Click();
  Hide(mainMenu);
  Show(panel);
}

void SceneMenu::HidePanels(std::initializer_list<const engine::ObjRef*> panels) {
  Click();
  for (const engine::ObjRef* p : panels) Hide(*p);
}

void SceneMenu::ShowMainMenu() {
  Click();
  Show(mainMenu);
}

void SceneMenu::Exit(const std::function<void()>& before) {
  Click();
  // The default is an empty std::function, and calling one throws.
  if (before) before();
  engine().Quit();
}

// The failure callback holds its own copy of the loading handle, so it does not need this menu to
// be alive.
void SceneMenu::ChangeScene(std::string_view scene, const std::function<void()>& before) {
  Show(loadingScreen);
  Click();
  if (before) before();
  // A scene that fails to load leaves this one as it was, the loading picture gone again.
  engine().LoadScene(scene, [loading = loadingScreen] { Hide(loading); });
}

}  // namespace game
