// The cake and the pancake: six ingredients dragged into the bowl, each greeted by a boom and a
// one-second effect; a second after the sixth the blender runs for two seconds, then the dish
// replaces the bowl under the clap overlay, and 4.4 s later the game resets and shows the kitchen
// with this recipe's star. The two classes differ only in two field names and their reset flag.
#pragma once

#include <array>
#include <string_view>

#include "kitchen/recipe_game.h"
#include "shell/drag_copy.h"

namespace game {

// Slot order of the ingredient table, shared by both games and their drag copies.
inline constexpr std::array<std::string_view, 6> kBlenderRecipe = {"eggs", "milk",  "butter",
                                                                   "salt", "sugar", "flour"};

class BlenderRecipe : public RecipeGame {
 public:
  engine::ObjRef blender;
  engine::ObjRef bowl;
  engine::AudioRef boom;
  engine::ObjRef effect;

  void Bind(engine::Binder& b) override;
  void OnTriggerEnter2D(engine::SceneObject& other) override;
  void ResetVars() override;

 protected:
  BlenderRecipe(std::string_view dishName, engine::ObjRef* dish, std::string_view screenName,
                engine::ObjRef* screen, bool* resetFlag)
      : RecipeGame(kBlenderRecipe, screenName, screen, resetFlag),
        dishName_(dishName),
        dish_(dish) {}

 private:
  void Blend(float waitTime);
  void ExitEffect(float waitTime);
  void WaitAndYay(float waitTime);
  void SetBowlImage(bool enabled);

  std::string_view dishName_;
  engine::ObjRef* dish_;
  engine::RoutineHandle routine;
  engine::RoutineHandle routineExitEffect;
  engine::RoutineHandle routineBlend;
};

class CakeScript : public BlenderRecipe {
 public:
  static inline bool resetVars = false;
  engine::ObjRef cake;
  engine::ObjRef cakeCanvas;
  CakeScript() : BlenderRecipe("cake", &cake, "cakeCanvas", &cakeCanvas, &resetVars) {}
};

class PancakeScript : public BlenderRecipe {
 public:
  static inline bool resetVars = false;
  engine::ObjRef pancake;
  engine::ObjRef pancakeCanvas;
  PancakeScript()
      : BlenderRecipe("pancake", &pancake, "pancakeCanvas", &pancakeCanvas, &resetVars) {}
};

class CakeDrag : public DragCopy {
 public:
  engine::ObjRef cakeCanvas;
  CakeDrag() : DragCopy("cakeCanvas", &cakeCanvas, kBlenderRecipe, Release::kAfterWait) {}
};

class PancakeDrag : public DragCopy {
 public:
  engine::ObjRef pancakeCanvas;
  PancakeDrag() : DragCopy("pancakeCanvas", &pancakeCanvas, kBlenderRecipe, Release::kAfterWait) {}
};

}  // namespace game
