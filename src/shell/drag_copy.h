// Drag copies: press on a loose thing and a copy of it follows the finger while the thing stays
// put; the copy carries the thing's tag and trigger body to the drop targets. Five classes share
// this one implementation and differ only in the parent field, the accepted tags and the release.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "platform/script.h"

namespace game {

class DragCopy : public engine::Script {
 public:
  engine::ObjRef thisObj;

  void Bind(engine::Binder& b) override;
  void OnPointerDown() override;
  void OnPointerUp() override;
  void Update() override;
  void OnDisable() override;

 protected:
  enum class Release {
    kAfterWait,  // the copy lies still for a tenth of a second, then goes
    kAtOnce,
  };
  DragCopy(std::string_view parentName, engine::ObjRef* parent,
           std::span<const std::string_view> accepted, Release release)
      : parentName_(parentName), parent_(parent), accepted_(accepted), release_(release) {}

  // Destroys the copy released when it was started, if that still exists.
  void Wait(float waitTime, engine::ObjRef released);

 private:
  bool Accepted() const;
  void FollowPointer();

  std::string_view parentName_;
  engine::ObjRef* parent_;
  std::span<const std::string_view> accepted_;
  Release release_;
  engine::ObjRef newObj;
  bool enter = false;
  engine::RoutineHandle routine;  // kitchen members only
  // Released copies whose Wait has not acted yet. Hiding the screen ends a Wait without acting,
  // which would strand its copy there, to touch the drop target again on the next visit; so
  // hiding destroys them, and the copy still held.
  std::vector<engine::ObjRef> waiting_;
};

inline constexpr std::array<std::string_view, 6> kBlenderIngredients = {"eggs", "milk",  "butter",
                                                                        "salt", "sugar", "flour"};
inline constexpr std::array<std::string_view, 6> kBurgerIngredients = {
    "cheese", "meat", "onions", "tomatoes", "lettuce", "topBread"};
inline constexpr std::array<std::string_view, 5> kPizzaIngredients = {"cheese", "olives", "salami",
                                                                      "tomatoes", "pepper"};
inline constexpr std::array<std::string_view, 7> kLooseThings = {
    "mug", "pens", "lamp", "books", "cushion", "trash", "water"};

class CakeDrag : public DragCopy {
 public:
  engine::ObjRef cakeCanvas;
  CakeDrag() : DragCopy("cakeCanvas", &cakeCanvas, kBlenderIngredients, Release::kAfterWait) {}
};

class PancakeDrag : public DragCopy {
 public:
  engine::ObjRef pancakeCanvas;
  PancakeDrag()
      : DragCopy("pancakeCanvas", &pancakeCanvas, kBlenderIngredients, Release::kAfterWait) {}
};

class BurgerDrag : public DragCopy {
 public:
  engine::ObjRef burgerCanvas;
  BurgerDrag() : DragCopy("burgerCanvas", &burgerCanvas, kBurgerIngredients, Release::kAfterWait) {}
};

class PizzaDrag : public DragCopy {
 public:
  engine::ObjRef pizzaCanvas;
  PizzaDrag() : DragCopy("pizzaCanvas", &pizzaCanvas, kPizzaIngredients, Release::kAfterWait) {}
};

class DraggableObjectsScript : public DragCopy {
 public:
  engine::ObjRef foreground;
  DraggableObjectsScript() : DragCopy("foreground", &foreground, kLooseThings, Release::kAtOnce) {}
};

}  // namespace game
