// The burger and the pizza: each ingredient dragged onto the dish shows its own layer in place,
// so the dish is built up picture by picture; half a second after the last one the clapping
// starts under the clap overlay, and 4.4 s later the game resets and shows the kitchen with this
// recipe's star. The two classes differ in their ingredient table, screen field and reset flag.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "kitchen/recipe_game.h"
#include "shell/drag_copy.h"

namespace game {

// Slot order: itemImages[slot] is that ingredient's layer on the dish. The recipe's drag copies
// accept the same tags.
inline constexpr std::array<std::string_view, 6> kBurgerRecipe = {"meat",    "cheese", "tomatoes",
                                                                  "lettuce", "onions", "topBread"};
inline constexpr std::array<std::string_view, 5> kPizzaRecipe = {"cheese", "olives", "salami",
                                                                 "tomatoes", "pepper"};

class StackingRecipe : public RecipeGame {
 public:
  std::vector<engine::ObjRef> itemImages;

  void Bind(engine::Binder& b) override;
  void Start() override;
  void OnTriggerEnter2D(engine::SceneObject& other) override;
  void ResetVars() override;

 protected:
  // `reshownTag`: a tag whose first shown object the reset shows again (none when empty).
  StackingRecipe(std::span<const std::string_view> ingredients, std::string_view screenName,
                 engine::ObjRef* screen, bool* resetFlag, std::string_view reshownTag = {})
      : RecipeGame(ingredients, screenName, screen, resetFlag), reshownTag_(reshownTag) {}

 private:
  void WaitAndYay(float waitTime);
  void HideItemImages();

  std::string_view reshownTag_;
  engine::RoutineHandle routine;
};

class BurgerScript : public StackingRecipe {
 public:
  static inline bool resetVars = false;
  engine::ObjRef burgerCanvas;
  BurgerScript()
      : StackingRecipe(kBurgerRecipe, "burgerCanvas", &burgerCanvas, &resetVars, "topBread") {}
};

class PizzaScript : public StackingRecipe {
 public:
  static inline bool resetVars = false;
  engine::ObjRef pizzaCanvas;
  PizzaScript() : StackingRecipe(kPizzaRecipe, "pizzaCanvas", &pizzaCanvas, &resetVars) {}
};

class BurgerDrag : public DragCopy {
 public:
  engine::ObjRef burgerCanvas;
  BurgerDrag() : DragCopy("burgerCanvas", &burgerCanvas, kBurgerRecipe, Release::kAfterWait) {}
};

class PizzaDrag : public DragCopy {
 public:
  engine::ObjRef pizzaCanvas;
  PizzaDrag() : DragCopy("pizzaCanvas", &pizzaCanvas, kPizzaRecipe, Release::kAfterWait) {}
};

}  // namespace game
