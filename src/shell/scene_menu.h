// The scene menu that every scene controller shares: theme music, the volume button kept in step
// with SoundScript::muted, the mute toggle, instructions, resume, main menu, exit and the scene
// change. Each controller keeps its own field and handler names and points this at its fields.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

#include "platform/script.h"

namespace game {

class SceneMenu : public engine::Script {
 public:
  // Tap handler shared by name by all controllers.
  void OnClickMute();
  // The volume button shows what SoundScript::muted says (checked by the long-running tests).
  bool VolumeButtonShowsSoundState() const;

 protected:
  // The controller's own fields that play the pattern's parts.
  struct Parts {
    engine::ObjRef* mainMenu;
    engine::ObjRef* loadingScreen;
    engine::ObjRef* volumeBtn;
    const engine::Sprite** soundOnSprite;   // shown while muted
    const engine::Sprite** soundOffSprite;  // shown while the sound plays
    engine::AudioRef* click;
    engine::AudioRef* theme;
  };
  explicit SceneMenu(Parts parts) : parts_(parts) {}

  void Start() override;   // plays the theme
  void Update() override;  // the volume-button sync

  void SyncVolumeButton();
  // Click, hide the menu, show this instructions panel.
  void OpenInstructions(const engine::ObjRef& panel);
  // Click, then hide the panels in the order given.
  void HidePanels(std::initializer_list<const engine::ObjRef*> panels);
  void ShowMainMenu();
  // Click, then anything the controller adds, then quit at once.
  void Exit(const std::function<void()>& before = {});
  // Loading picture first, then the click, then anything the controller adds, then the load.
  void ChangeScene(std::string_view scene, const std::function<void()>& before = {});
  void Click() { parts_.click->Play(); }

 private:
  void ShowSoundState(bool muted);
  Parts parts_;
};

// Show / hide through a handle that may read none.
void Show(const engine::ObjRef& object);
void Hide(const engine::ObjRef& object);

}  // namespace game
