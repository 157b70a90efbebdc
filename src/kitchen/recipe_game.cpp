/*
 * Keeps the slots, counter and card state that every recipe game builds on. A subclass passes
 * arriving tags to AddIngredient, compares counter with IngredientCount, and ends its celebration
 * through WaitAndExitClap.
 */
#include "kitchen/recipe_game.h"

#include "platform/scene_object.h"
#include "shell/scene_menu.h"

namespace game {

void RecipeGame::Bind(engine::Binder& b) {
  b.Field(screenName_, *screen_);
  b.Field("kitchenCanvas", kitchenCanvas);
  b.Field("imageStar", imageStar);
  b.Field("recipe", recipe);
  b.Field("clapping", clapping);
  b.Field("clap", clap);
  b.Field("buttonclick", buttonclick);
  b.Handler("OnClickRecipe", &RecipeGame::OnClickRecipe);
}

void RecipeGame::Start() {
  ClearSlots();
}

void RecipeGame::Update() {
  if (!*resetFlag_) return;
  *resetFlag_ = false;
  ResetVars();
}

std::optional<size_t> RecipeGame::AddIngredient(std::string_view tag) {
  for (size_t slot = 0; slot < ingredients_.size(); ++slot) {
    // A filled slot is passed over like a wrong tag: with "milk" already in, a second "milk"
    // returns nullopt and counter stays as it was.
    if (ingredients_[slot] != tag || itemsCount[slot] != 0) continue;
    ++counter;
    itemsCount[slot] = 1;
    return slot;
  }
  return std::nullopt;
}

void RecipeGame::ClearSlots() {
  counter = 0;
  itemsCount.assign(ingredients_.size(), 0);
  SetMaximized(true);
}

void RecipeGame::OnClickRecipe() {
  buttonclick.Play();
  SetMaximized(!maximized);
}

void RecipeGame::SetMaximized(bool value) {
  maximized = value;
  if (recipe && recipe->animator) recipe->animator->SetBool("maximized", value);
}

void RecipeGame::WaitAndExitClap(float waitTime) {
  routineExitClap = StartRoutine(waitTime, [this] {
    Hide(clap);
    // A finished game resets directly, without the flag, which serves the back button.
    ResetVars();
    Show(kitchenCanvas);
    Show(imageStar);
    Hide(screen());
  });
}

}  // namespace game
