// The kitchen controller: each back button raises exactly its own game's flag, resume closes every
// panel, the way home, and the layout a child's finger meets.
#include <gtest/gtest.h>

#include <array>

#include "kitchen_fixture.h"

namespace kitchen_test {
namespace {

using Handler = void (game::KitchenControls::*)();

// One row of the table: a recipe with the handlers that open and leave its game. The recipe is
// held by address, and the test compares that address to tell which flag should be up.
struct Back {
  const Recipe* recipe;
  Handler enter;
  Handler back;
};

class BackTest : public KitchenTest, public ::testing::WithParamInterface<Back> {};

TEST_P(BackTest, RaisesOnlyItsOwnFlagAndSwapsTheScreens) {
  const Back& b = GetParam();
  (Controls().*b.enter)();
  Frames(1);
  ASSERT_TRUE(Shown(b.recipe->Screen()));
  // Events are counted from here on, so the click of the way in is not taken for the click of the
  // back button.
  const size_t from = runtime.heard().size();
  (Controls().*b.back)();
  // Goes over all four games, so a handler that raised a neighbour's flag, or none, fails here
  // under that game's name.
  for (const Recipe* r : {&kCake, &kPancake, &kBurger, &kPizza})
    EXPECT_EQ(*r->resetVars, r == b.recipe) << r->name;
  EXPECT_EQ(Starts("click", from), 1);
  EXPECT_TRUE(Shown("Kitchen/KitchenScreen"));
  EXPECT_FALSE(Shown(b.recipe->Screen()));
  // The flag waits for the screen: the kitchen screen's frames leave it up.
  Frames(5);
  EXPECT_TRUE(*b.recipe->resetVars);
  (Controls().*b.enter)();
  // The first frame with the game's own screen showing again is the one that lowers the flag.
  Frames(1);
  EXPECT_FALSE(*b.recipe->resetVars);
}

// Each case is named after its recipe, and GoogleTest needs such names to be unique. A further
// recipe needs a row here and a place in the lists of four that the tests loop over.
INSTANTIATE_TEST_SUITE_P(FourRecipes, BackTest,
                         ::testing::Values(Back{&kCake, &game::KitchenControls::OnClickCake,
                                                &game::KitchenControls::OnClickBackCake},
                                           Back{&kPancake, &game::KitchenControls::OnClickPancake,
                                                &game::KitchenControls::OnClickBackPancake},
                                           Back{&kBurger, &game::KitchenControls::OnClickBurger,
                                                &game::KitchenControls::OnClickBackBurger},
                                           Back{&kPizza, &game::KitchenControls::OnClickPizza,
                                                &game::KitchenControls::OnClickBackPizza}),
                         [](const auto& info) { return std::string(info.param.recipe->name); });

// The order matters: the instructions test pairs these by index with its array of handlers.
const std::array<const char*, 5> kPanels = {"InstructionsKitchen", "InstructionsCake",
                                            "InstructionsPancake", "InstructionsBurger",
                                            "InstructionsPizza"};

TEST_F(KitchenTest, ResumeClosesTheMenuAndEveryPanelWithOneClick) {
  Obj("Kitchen/MainMenu").SetActive(true);
  for (const char* p : kPanels) Obj(kKitchen + p).SetActive(true);
  // Taken once everything is open, so the single click expected covers the closing of all six.
  const size_t from = runtime.heard().size();
  Controls().OnClickResume();
  EXPECT_EQ(Starts("click", from), 1);
  EXPECT_FALSE(Shown("Kitchen/MainMenu"));
  for (const char* p : kPanels) EXPECT_FALSE(Shown(kKitchen + p)) << p;
}

TEST_F(KitchenTest, EachInstructionsHandlerReplacesTheMenuWithItsOwnPanel) {
  // Same order as kPanels. The check i == j below relies on it, so an entry added or moved in one
  // array must be matched in the other.
  const std::array<Handler, 5> handlers = {&game::KitchenControls::OnClickInstructionsKitchen,
                                           &game::KitchenControls::OnClickInstructionsCake,
                                           &game::KitchenControls::OnClickInstructionsPancake,
                                           &game::KitchenControls::OnClickInstructionsBurger,
                                           &game::KitchenControls::OnClickInstructionsPizza};
  for (size_t i = 0; i < handlers.size(); ++i) {
    // Opens the menu first, so that finding it closed afterwards is the handler's doing.
    Controls().OnClickMainMenu();
    (Controls().*handlers[i])();
    EXPECT_FALSE(Shown("Kitchen/MainMenu"));
    for (size_t j = 0; j < kPanels.size(); ++j)
      EXPECT_EQ(Shown(kKitchen + kPanels[j]), i == j) << kPanels[i] << " opened, " << kPanels[j];
    // Closes the panel just opened; left open, it would fail the next round, which expects only
    // its own.
    Controls().OnClickResume();
  }
}

TEST_F(KitchenTest, HomeShowsTheLoadingPictureBeforeTheClickAndRaisesNoFlag) {
  const size_t from = runtime.heard().size();
  Controls().OnClickBackHouse();
  const auto& h = runtime.heard();
  // Stops the test before the log is indexed, as the two entries read below must exist. They are
  // checked in order, picture first and sound second, before any frame has run.
  ASSERT_GE(h.size(), from + 2);
  EXPECT_EQ(h[from].kind, engine::HeardEvent::Kind::kShow);
  EXPECT_EQ(h[from].what, "Kitchen/LoadingScreen");
  EXPECT_EQ(h[from + 1].kind, engine::HeardEvent::Kind::kSoundStart);
  EXPECT_EQ(h[from + 1].what, "click");
  for (const Recipe* r : {&kCake, &kPancake, &kBurger, &kPizza}) EXPECT_FALSE(*r->resetVars);
  // The handler only asks for the house; the scene has changed once this frame has run.
  Frames(1);
  EXPECT_EQ(eng().sceneName(), "House Scene");
}

// A flag raised by a back button outlives the scene: the next kitchen's first showing of that
// screen consumes it on an already fresh game.
TEST_F(KitchenTest, AFlagLeftFromAnEarlierKitchenIsConsumedOnTheFirstShowing) {
  Enter(kCake);
  Tap("Kitchen/CakeScreen/BackButton");
  Controls().OnClickBackHouse();
  Frames(1);
  // The flag is a static of the script class, so it is still up although the kitchen that raised
  // it is gone. Without that, the rest of the test would show nothing.
  ASSERT_TRUE(game::CakeScript::resetVars);
  Open("Kitchen Scene");
  EXPECT_TRUE(game::CakeScript::resetVars);
  Enter(kCake);
  EXPECT_FALSE(game::CakeScript::resetVars);
  EXPECT_TRUE(Obj(kCake.Target()).image->enabled);
  EXPECT_TRUE(Maximized(kCake));
}

TEST_F(KitchenTest, TheRecipeCardFlipsWithAClickOnEveryTap) {
  for (const Recipe* r : {&kCake, &kPancake, &kBurger, &kPizza}) {
    Enter(*r);
    const std::string card = r->Screen() + "/RecipeCard";
    // The card starts maximized, so the taps give small, large, small. Ending on small leaves
    // something for going back and returning to restore.
    for (bool expected : {false, true, false}) {
      const size_t from = runtime.heard().size();
      Tap(card);
      Frames(20);  // the tween settles, so the next tap finds the card where it is drawn
      EXPECT_EQ(Maximized(*r), expected) << r->name;
      EXPECT_EQ(Starts("click", from), 1) << r->name;
    }
    Tap(r->Screen() + "/BackButton");
    Enter(*r);
    EXPECT_TRUE(Maximized(*r)) << r->name << " after back and return";
    // Returns to the kitchen screen, from which the next recipe is entered.
    Tap(r->Screen() + "/BackButton");
  }
}

// What a child touches is big and on the screen, and no ingredient lies on its drop target, or it
// would count itself the moment its screen is shown.
class LayoutTest : public KitchenTest, public ::testing::WithParamInterface<int> {
 protected:
  // Calls GameTest's SetUp directly, passing over KitchenTest's, and sets the screen width before
  // the scene is opened.
  void SetUp() override {
    GameTest::SetUp();
    runtime.SetScreen(GetParam(), 1080);
    Open("Kitchen Scene");
  }
  // The area that counts for a drop: the trigger's own size about the object's centre, or the
  // object's whole rectangle when the trigger has no width. A 200 by 200 object at (100, 100) with
  // a 120 by 80 trigger gives x 140, y 160. The object must have a trigger.
  static engine::Rect Body(const engine::SceneObject& o) {
    engine::Rect r = o.WorldRect();
    if (o.trigger->size.x > 0)
      r = engine::Rect::Centered(r.x + r.w / 2, r.y + r.h / 2, o.trigger->size.x,
                                 o.trigger->size.y);
    return r;
  }
};

TEST_P(LayoutTest, IngredientsAreBigOnScreenAndOffTheDropTarget) {
  for (const Recipe* r : {&kCake, &kPancake, &kBurger, &kPizza}) {
    // Shown without running a frame, so the layout is measured as the scene file places it.
    Obj(r->Screen()).SetActive(true);
    const engine::Rect target = Body(Obj(r->Target()));
    // Counted so that the checks cannot pass by finding nothing to check: the pizza must have five
    // ingredients and the other games six.
    int ingredients = 0;
    for (const auto& child : Obj(r->Screen()).children()) {
      if (!child->trigger || child.get() == &Obj(r->Target())) continue;
      ++ingredients;
      const engine::Rect b = Body(*child);
      EXPECT_FALSE(b.Overlaps(target)) << child->Path();
      EXPECT_GE(b.w, 150) << child->Path();
      // Only the left and right edges are compared, against the scene's width; the cases differ in
      // width and share a height of 1080.
      EXPECT_GE(b.x, 0) << child->Path();
      EXPECT_LE(b.x + b.w, eng().sceneWidth()) << child->Path();
      EXPECT_TRUE(child->image && child->image->catchesPointer) << child->Path();
    }
    EXPECT_EQ(ingredients, r == &kPizza ? 5 : 6) << r->name;
    Obj(r->Screen()).SetActive(false);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest, ::testing::Values(1920, 2400));

}  // namespace
}  // namespace kitchen_test
