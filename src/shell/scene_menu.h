// The scene menu that every scene controller shares: theme music, the volume button kept in step
// with SoundScript::muted, the mute toggle, instructions, resume, main menu, exit and the scene
// change. It declares and binds the fields all four name alike; a controller passes the names of
// its own click and theme, and adds only what is its own.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

#include "platform/script.h"

namespace game {

class SceneMenu : public engine::Script {
 public:
  engine::ObjRef loadingScreen;
  engine::ObjRef mainMenu;
  engine::ObjRef volumeBtn;
  const engine::Sprite* soundOnSprite = nullptr;   // shown while muted
  const engine::Sprite* soundOffSprite = nullptr;  // shown while the sound plays

  // The fields above, the click, the theme and OnClickMute; a controller's Bind calls this first.
  void Bind(engine::Binder& b) override;
  // Tap handlers shared by name by all controllers.
  void OnClickMute();
  // Click, then forget every sticker (behind the parents' hold in the scene data).
  void OnClickClearProgress();
  // The volume button shows what SoundScript::muted says (checked by the long-running tests).
  bool VolumeButtonShowsSoundState() const;

 protected:
  // A sound field whose name the controller chooses.
  struct Sound {
    std::string_view name;
    engine::AudioRef* field;
  };
  SceneMenu(Sound click, Sound theme) : click_(click), theme_(theme) {}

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
  void Click() { click_.field->Play(); }

 private:
  void ShowSoundState(bool muted);
  Sound click_;
  Sound theme_;
};

// Show / hide through a handle that may read none.
void Show(const engine::ObjRef& object);
void Hide(const engine::ObjRef& object);

}  // namespace game
