#include "kitchen/blender_recipe.h"

#include "platform/engine.h"
#include "shell/celebration.h"
#include "shell/scene_menu.h"

namespace game {

void BlenderRecipe::Bind(engine::Binder& b) {
  RecipeGame::Bind(b);
  b.Field("blender", blender);
  b.Field(dishName_, *dish_);
  b.Field("bowl", bowl);
  b.Field("boom", boom);
  b.Field("effect", effect);
}

void BlenderRecipe::OnTriggerEnter2D(engine::SceneObject& other) {
  if (AddIngredient(other.tag())) {
    boom.Play();
    // One boom at a time: a second ingredient restarts it and moves the stop.
    boom.SetScheduledEndTime(engine().audio().Clock() + 1.0);
    Show(effect);
    ExitEffect(1.0f);
  }
  // Cleared here while the slots stay full, so late ingredients cannot start a second blend.
  if (counter == static_cast<int>(IngredientCount())) {
    counter = 0;
    Blend(1.0f);
  }
}

void BlenderRecipe::ExitEffect(float waitTime) {
  routineExitEffect = StartRoutine(waitTime, [this] { Hide(effect); });
}

void BlenderRecipe::Blend(float waitTime) {
  routineBlend = StartRoutine(waitTime, [this] {
    Show(blender);
    WaitAndYay(2.0f);
  });
}

void BlenderRecipe::WaitAndYay(float waitTime) {
  routine = StartRoutine(waitTime, [this] {
    Hide(blender);
    SetBowlImage(false);
    Show(*dish_);
    clapping.Play();
    Show(clap);
    WaitAndExitClap(kCelebrationSeconds);
  });
}

void BlenderRecipe::SetBowlImage(bool enabled) {
  if (bowl && bowl->image) bowl->image->enabled = enabled;
}

void BlenderRecipe::ResetVars() {
  Hide(blender);
  Hide(*dish_);
  Hide(clap);
  Hide(effect);
  SetBowlImage(true);
  ClearSlots();
}

}  // namespace game
