/*
 * Shows one layer for each newly accepted ingredient and starts the celebration when counter is
 * full. Control then runs from WaitAndYay to the base's WaitAndExitClap, whose ResetVars call
 * hides the layers again.
 */
#include "kitchen/stacking_recipe.h"

#include "platform/engine.h"
#include "shell/celebration.h"
#include "shell/scene_menu.h"

namespace game {

void StackingRecipe::Bind(engine::Binder& b) {
  RecipeGame::Bind(b);
  b.Field("itemImages", itemImages);
}

void StackingRecipe::Start() {
  RecipeGame::Start();
  HideItemImages();
}

void StackingRecipe::OnTriggerEnter2D(engine::SceneObject& other) {
  // An ingredient without a picture still counts: with only five itemImages, "topBread" in slot 5
  // shows nothing, yet counter can reach 6.
  if (const auto slot = AddIngredient(other.tag()); slot && *slot < itemImages.size())
    Show(itemImages[*slot]);
  // The counter stays full until the reset, so every later arrival claps once more.
  if (counter == static_cast<int>(IngredientCount())) WaitAndYay(0.5f);
}

void StackingRecipe::WaitAndYay(float waitTime) {
  routine = StartRoutine(waitTime, [this] {
    clapping.Play();
    Show(clap);
    WaitAndExitClap(kCelebrationSeconds);
  });
}

void StackingRecipe::HideItemImages() {
  for (const engine::ObjRef& image : itemImages) Hide(image);
}

void StackingRecipe::ResetVars() {
  ClearSlots();
  Hide(clap);
  HideItemImages();
  if (reshownTag_.empty()) return;
  if (engine::SceneObject* kept = engine().FindWithTag(reshownTag_)) kept->SetActive(true);
}

}  // namespace game
