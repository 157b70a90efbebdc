// The cake and the pancake on the real kitchen: what counts, what is ignored, the shared effect
// and boom, and the two games keeping their own state.
#include <gtest/gtest.h>

#include "kitchen_fixture.h"

namespace kitchen_test {
namespace {

const char* const kSix[] = {"eggs", "milk", "butter", "salt", "sugar", "flour"};

class BlenderTest : public KitchenTest, public ::testing::WithParamInterface<const Recipe*> {
 protected:
  const Recipe& R() const { return *GetParam(); }
  std::string At(const char* child) const { return R().Screen() + "/" + child; }
  std::string Dish() const { return At(R().name); }
  void SetUp() override {
    KitchenTest::SetUp();
    Enter(R());
  }
};

TEST_P(BlenderTest, RepeatsAddNothingAndFiveDistinctNeverBlend) {
  for (const char* tag : {"eggs", "milk", "butter", "salt", "sugar"}) Land(R(), tag);
  Seconds(1.1);
  const size_t from = runtime.heard().size();
  for (const char* tag : {"eggs", "sugar", "eggs", "milk"}) Land(R(), tag);
  EXPECT_EQ(Starts("boom", from), 0);
  EXPECT_FALSE(Shown(At("Effect")));
  Seconds(4.0);
  EXPECT_FALSE(Shown(At("Blender")));
  EXPECT_FALSE(Shown(Dish()));
  Land(R(), "flour");
  Seconds(1.0);
  EXPECT_TRUE(Shown(At("Blender")));
}

TEST_P(BlenderTest, TagsOutsideTheTableChangeNothing) {
  const size_t from = runtime.heard().size();
  // The other games' ingredients, a near miss in case, and no tag at all.
  for (const char* tag : {"cheese", "olives", "topBread", "Eggs", ""}) Land(R(), tag);
  EXPECT_EQ(Starts("boom", from), 0);
  EXPECT_FALSE(Shown(At("Effect")));
  // Still all six to go.
  for (const char* tag : {"eggs", "milk", "butter", "salt", "sugar"}) Land(R(), tag);
  Seconds(3.5);
  EXPECT_FALSE(Shown(At("Blender")));
  EXPECT_FALSE(Shown(Dish()));
}

TEST_P(BlenderTest, TwoIngredientsWithinASecondShareTheBoomAndTheEffect) {
  Land(R(), "eggs");
  Frames(29);  // the second lands half a second after the first
  Land(R(), "milk");
  EXPECT_EQ(Starts("boom"), 2);
  // The first ExitEffect hides the shared effect a second after the first ingredient.
  Frames(29);
  EXPECT_TRUE(Shown(At("Effect")));
  Frames(1);
  EXPECT_FALSE(Shown(At("Effect")));
  // The boom restarted with the second and stops a second after it, not after the first.
  EXPECT_TRUE(runtime.IsClipPlaying("boom"));
  Frames(29);
  EXPECT_TRUE(runtime.IsClipPlaying("boom"));
  Frames(1);
  EXPECT_FALSE(runtime.IsClipPlaying("boom"));
  EXPECT_FALSE(Shown(At("Effect")));
}

TEST_P(BlenderTest, IngredientsDuringTheBlendAndTheCelebrationAreIgnored) {
  for (const char* tag : kSix) Land(R(), tag);
  const size_t from = runtime.heard().size();
  // Blending: all six again, and once more after the blender is up.
  for (const char* tag : kSix) Land(R(), tag);
  Seconds(1.5);
  ASSERT_TRUE(Shown(At("Blender")));
  Land(R(), "eggs");
  Seconds(1.5);
  ASSERT_TRUE(Shown(Dish()));
  // Celebrating.
  for (const char* tag : kSix) Land(R(), tag);
  EXPECT_EQ(Starts("boom", from), 0);
  EXPECT_EQ(Shows(At("Effect"), from), 0);
  EXPECT_EQ(Shows(At("Blender"), from), 1);
  EXPECT_EQ(Starts("clapping", from), 1);
  Seconds(5.0);
  EXPECT_FALSE(Shown(R().Screen()));
  EXPECT_TRUE(Shown(kKitchen + "KitchenScreen/" + R().star));
  EXPECT_EQ(Shows(At("Blender"), from), 1);
  EXPECT_EQ(Starts("clapping", from), 1);
}

TEST_P(BlenderTest, ResetFlagPutsAGameInAnyStateBackToRestOnItsNextFrame) {
  // Celebrating: dish, clap overlay and disabled bowl, card minimized.
  Tap(At("RecipeCard"));
  for (const char* tag : kSix) Land(R(), tag);
  Frames(59);
  Land(R(), "eggs");  // unnoticed, but starts nothing either
  Seconds(2.2);
  ASSERT_TRUE(Shown(Dish()));
  ASSERT_FALSE(Obj(R().Target()).image->enabled);
  *R().resetVars = true;
  Frames(1);
  EXPECT_FALSE(*R().resetVars);
  EXPECT_FALSE(Shown(Dish()));
  EXPECT_FALSE(Shown(At("Clap")));
  EXPECT_FALSE(Shown(At("Blender")));
  EXPECT_FALSE(Shown(At("Effect")));
  EXPECT_TRUE(Obj(R().Target()).image->enabled);
  EXPECT_TRUE(Maximized(R()));
  // The slots are empty: the first ingredient sounds again.
  const size_t from = runtime.heard().size();
  Land(R(), "eggs");
  EXPECT_EQ(Starts("boom", from), 1);
}

INSTANTIATE_TEST_SUITE_P(BothGames, BlenderTest, ::testing::Values(&kCake, &kPancake),
                         [](const auto& info) { return std::string(info.param->name); });

// The twins share code, never state.
TEST_F(KitchenTest, CakeAndPancakeKeepTheirOwnSlotsCardsAndFlags) {
  Enter(kCake);
  for (const char* tag : {"eggs", "milk", "butter"}) Land(kCake, tag);
  Tap("Kitchen/CakeScreen/RecipeCard");
  ASSERT_FALSE(Maximized(kCake));
  // Over to the pancakes without the back button, so the cake is not reset on the way.
  Controls().OnClickPancake();
  Obj(kCake.Screen()).SetActive(false);
  Frames(1);
  EXPECT_TRUE(Maximized(kPancake));
  const size_t from = runtime.heard().size();
  Land(kPancake, "eggs");
  EXPECT_EQ(Starts("boom", from), 1);
  // The cake's flag waits for the cake screen; the pancake game goes on.
  game::CakeScript::resetVars = true;
  for (const char* tag : {"milk", "butter", "salt", "sugar", "flour"}) Land(kPancake, tag);
  Seconds(7.5);
  EXPECT_TRUE(Shown("Kitchen/KitchenScreen/PancakeStar/Star"));
  EXPECT_FALSE(Shown("Kitchen/KitchenScreen/CakeStar/Star"));
  EXPECT_TRUE(game::CakeScript::resetVars);
  EXPECT_FALSE(Maximized(kCake));
}

}  // namespace
}  // namespace kitchen_test
