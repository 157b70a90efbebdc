#include "bedroom/collectible_hunt.h"

#include "platform/engine.h"
#include "shell/celebration.h"
#include "shell/scene_menu.h"

namespace game {

void ReturnToRoom(engine::Engine& engine, const engine::ObjRef& roomCanvas,
                  std::string_view copyTag, const engine::ObjRef& loading,
                  const engine::ObjRef& huntScreen) {
  Show(roomCanvas);
  if (!copyTag.empty())
    if (engine::SceneObject* copy = engine.FindWithTag(copyTag)) engine.Destroy(*copy);
  for (engine::SceneObject* o : engine.FindAllWithTag("collectible"))
    if (o->button) o->button->interactable = true;
  // Left shown so that it covers the board at the next opening.
  Show(loading);
  Hide(huntScreen);
}

void CollectibleHunt::Bind(engine::Binder& b) {
  b.Field("roomCanvas", roomCanvas);
  b.Field(member_.screenName, *member_.screen);
  b.Field(member_.loadingName, *member_.loading);
  if (member_.templates) b.Field(member_.templatesName, *member_.templates);
  b.Field("buttons", buttons);
  b.Require("buttons", {.atLeast = kCollectibles, .image = true});
  b.Field("collectibles", collectibles);
  b.Require("collectibles", {.atLeast = kCollectibles});
  b.Field("popupPanel", popupPanel);
  b.Field("collectibleImg", collectibleImg);
  b.Require("collectibleImg", {.image = true});
  b.Field("clapping", clapping);
  b.Field("clap", clap);
  b.Handler("OnClickCollectible", &CollectibleHunt::OnClickCollectible);
}

void CollectibleHunt::Update() {
  if (*member_.spawnFlag) {
    *member_.spawnFlag = false;
    StartHunt();
  }
  // Any press clears the bubble away; a wrong tap brings it back when it completes.
  if (engine().primaryPressedThisFrame()) Hide(popupPanel);
}

void CollectibleHunt::SpawnCollectibles() {
  ResetBoard();
  DrawTargetOrder();
}

void CollectibleHunt::ResetBoard() {
  noOfClicks = 0;
  Hide(clap);
  Hide(popupPanel);
}

void CollectibleHunt::PlaceCopy(const engine::ObjRef& original, int sibling) {
  if (!original) return;
  engine().Duplicate(*original, gameObject()).SetSiblingIndex(sibling);
}

void CollectibleHunt::DrawTargetOrder() {
  std::array<bool, kCollectibles> used{};
  for (int i = 0; i < kCollectibles; ++i) {
    int r = engine().random().Range(0, kCollectibles);
    while (used[r]) r = engine().random().Range(0, kCollectibles);
    // The pictures stay where the scene puts them; only the order they are asked for changes.
    engine::SceneObject* button = buttons[r].get();
    button->image->sprite = collectibles[r];
    button->SetNativeSize();
    collectibleImages[i] = button->image->sprite;
    collectibleNames[i] = button->image->sprite->name;
    used[r] = true;
  }
  routinePopup = WaitThenPopup(1);
}

void CollectibleHunt::ShowTarget(int index) {
  collectibleImg->image->sprite = collectibleImages[index];
  Show(popupPanel);
  routinePopupInactive = WaitThenPopupInactive(2);
}

engine::RoutineHandle CollectibleHunt::WaitThenPopup(float waitTime) {
  return StartRoutine(waitTime, [this] { ShowTarget(0); });
}

engine::RoutineHandle CollectibleHunt::WaitThenPopupInactive(float waitTime) {
  return StartRoutine(waitTime, [this] { Hide(popupPanel); });
}

void CollectibleHunt::OnClickCollectible(engine::SceneObject* clicked) {
  // The tap's argument is any object the scene names, not only a wired button.
  if (!clicked || noOfClicks >= kCollectibles || !clicked->image || !clicked->image->sprite) return;
  if (clicked->image->sprite->name == collectibleNames[noOfClicks]) {
    clicked->button->interactable = false;
    ++noOfClicks;
    clapping.Play();
    Show(clap);
    routineClap = WaitAndExitClap(kCelebrationSeconds);
  } else {
    // Shows whatever the bubble holds now: during an overlay that is the one just found.
    Show(popupPanel);
    routinePopupInactive = WaitThenPopupInactive(2);
  }
}

engine::RoutineHandle CollectibleHunt::WaitAndExitClap(float waitTime) {
  return StartRoutine(waitTime, [this] {
    Hide(clap);
    // Read now, not when the clap began: a quick next find may already have counted.
    if (noOfClicks <= kCollectibles - 1) ShowTarget(noOfClicks);
    if (noOfClicks == kCollectibles) routine = WaitAndQuit(0.5f);
  });
}

engine::RoutineHandle CollectibleHunt::WaitAndQuit(float waitTime) {
  return StartRoutine(waitTime, [this] {
    noOfClicks = 0;
    ReturnToRoom(engine(), roomCanvas, member_.copyTag, *member_.loading, *member_.screen);
  });
}

void ClosetRandomSpawning::SpawnClosetCollectibles() {
  ResetBoard();
  // Only the first two templates are ever worn, whatever the list holds.
  const size_t k = static_cast<size_t>(engine().random().Range(0, 2));
  if (k < clothes.size()) PlaceCopy(clothes[k], 1);
  DrawTargetOrder();
}

void PoolRandomSpawning::Start() {
  poolsceneTemplatesLength = static_cast<int>(poolsceneTemplates.size());
}

void PoolRandomSpawning::SpawnPoolTemplate() {
  randTemplate = engine().random().Range(0, poolsceneTemplatesLength);
  if (randTemplate < poolsceneTemplatesLength)
    PlaceCopy(poolsceneTemplates[static_cast<size_t>(randTemplate)], 4);
  SpawnCollectibles();
}

}  // namespace game
