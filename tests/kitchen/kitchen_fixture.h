// The real "Kitchen Scene" on the headless runtime, with a way to land any tag on a drop target
// in a known frame: drag copies are the game's way, a bare body the test's.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kitchen/blender_recipe.h"
#include "kitchen/kitchen_controls.h"
#include "kitchen/stacking_recipe.h"
#include "support/game_fixture.h"

namespace kitchen_test {

inline const std::string kKitchen = "Kitchen/";

// Where each recipe lives in the scene.
struct Recipe {
  const char* name;
  const char* screen;  // under Kitchen/
  const char* entry;   // the kitchen screen's tile
  const char* target;  // the drop target, under the screen
  const char* star;    // under Kitchen/KitchenScreen
  bool* resetVars;
  std::string Screen() const { return kKitchen + screen; }
  std::string Target() const { return Screen() + "/" + target; }
};

inline const Recipe kCake{"Cake", "CakeScreen",    "CakeEntry",
                          "Bowl", "CakeStar/Star", &game::CakeScript::resetVars};
inline const Recipe kPancake{"Pancake", "PancakeScreen",    "PancakeEntry",
                             "Bowl",    "PancakeStar/Star", &game::PancakeScript::resetVars};
inline const Recipe kBurger{"Burger", "BurgerScreen",    "BurgerEntry",
                            "Plate",  "BurgerStar/Star", &game::BurgerScript::resetVars};
inline const Recipe kPizza{"Pizza",     "PizzaScreen",    "PizzaEntry",
                           "PizzaBase", "PizzaStar/Star", &game::PizzaScript::resetVars};

class KitchenTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Open("Kitchen Scene");
  }

  game::KitchenControls& Controls() {
    return *Obj("Kitchen/Controller").GetScript<game::KitchenControls>();
  }
  void Enter(const Recipe& r) { Tap(kKitchen + "KitchenScreen/" + r.entry); }

  // A body tagged `tag` begins to overlap the recipe's drop target in the one frame this runs,
  // and is gone after it, so the same tag can land again later.
  void Land(const Recipe& r, const std::string& tag) {
    engine::SceneObject& target = Obj(r.Target());
    engine::SceneObject& body = eng().CreateObject("Body", *target.parent());
    body.set_tag(tag);
    body.size = {100, 100};
    body.trigger = engine::Trigger2D{};
    body.SetPosition(target.position());
    Frames(1);
    eng().Destroy(body);
  }

  int Starts(const std::string& clip, size_t from = 0) const {
    int n = 0;
    const auto& h = runtime.heard();
    for (size_t i = from; i < h.size(); ++i)
      n += h[i].kind == engine::HeardEvent::Kind::kSoundStart && h[i].what == clip;
    return n;
  }
  int Shows(const std::string& path, size_t from = 0) const {
    int n = 0;
    const auto& h = runtime.heard();
    for (size_t i = from; i < h.size(); ++i)
      n += h[i].kind == engine::HeardEvent::Kind::kShow && h[i].what == path;
    return n;
  }
  bool Shown(const std::string& path) { return Obj(path).activeSelf(); }
  bool Maximized(const Recipe& r) {
    return Obj(r.Screen() + "/RecipeCard").animator->GetBool("maximized");
  }
};

}  // namespace kitchen_test
