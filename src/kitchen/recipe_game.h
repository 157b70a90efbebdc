// What the four recipe games have in common: an ingredient table whose slots fill once each, the
// recipe card that toggles between maximized and minimized, the reset flag raised by the recipe
// screen's back button, and the end of the celebration that returns to the kitchen with a star.
// The blender recipes (cake, pancake) and the stacking recipes (burger, pizza) build on this.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/script.h"

namespace game {

class RecipeGame : public engine::Script {
 public:
  engine::ObjRef kitchenCanvas;
  engine::ObjRef imageStar;
  engine::ObjRef recipe;  // the recipe card, with an animator parameter "maximized"
  engine::AudioRef clapping;
  engine::ObjRef clap;
  engine::AudioRef buttonclick;

  // The screen and the fields above, and OnClickRecipe; a recipe's Bind calls this first.
  void Bind(engine::Binder& b) override;
  void OnClickRecipe();
  virtual void ResetVars() = 0;

  void Start() override;
  // Consumes the reset flag: a game left by its back button resets on the first frame its screen
  // is shown again.
  void Update() override;

 protected:
  // `screenName`: the name scene data wires the recipe's own screen by.
  RecipeGame(std::span<const std::string_view> ingredients, std::string_view screenName,
             engine::ObjRef* screen, bool* resetFlag)
      : ingredients_(ingredients),
        screenName_(screenName),
        screen_(screen),
        resetFlag_(resetFlag),
        itemsCount(ingredients.size(), 0) {}

  // The slot of `tag` if it is an ingredient not yet added; the slot is then counted.
  std::optional<size_t> AddIngredient(std::string_view tag);
  // Empty slots, counter at 0, card maximized: the part of a reset every recipe shares.
  void ClearSlots();
  void WaitAndExitClap(float waitTime);

  size_t IngredientCount() const { return ingredients_.size(); }
  engine::ObjRef& screen() const { return *screen_; }

  int counter = 0;

 private:
  void SetMaximized(bool value);

  std::span<const std::string_view> ingredients_;
  std::string_view screenName_;
  engine::ObjRef* screen_;
  bool* resetFlag_;
  std::vector<int> itemsCount;
  bool maximized = true;
  engine::RoutineHandle routineExitClap;
};

}  // namespace game
