// The burger and the pizza on the real kitchen: a layer per new ingredient, the other game's
// ingredients ignored, the extra clapping of a late arrival, and the card.
#include <gtest/gtest.h>

#include <vector>

#include "kitchen_fixture.h"

namespace kitchen_test {
namespace {

struct Stack {
  const Recipe* recipe;
  std::vector<const char*> tags;     // in slot order
  std::vector<const char*> layers;   // the picture of each slot on the dish
  std::vector<const char*> foreign;  // the other game's ingredients
};

const Stack kBurgerStack{
    &kBurger,
    {"meat", "cheese", "tomatoes", "lettuce", "onions", "topBread"},
    {"MeatLayer", "CheeseLayer", "TomatoesLayer", "LettuceLayer", "OnionsLayer", "TopBunLayer"},
    {"olives", "salami", "pepper", "eggs"}};
const Stack kPizzaStack{
    &kPizza,
    {"cheese", "olives", "salami", "tomatoes", "pepper"},
    {"CheeseLayer", "OlivesLayer", "SalamiLayer", "TomatoesLayer", "PepperLayer"},
    {"meat", "lettuce", "onions", "topBread", "flour"}};

class StackingTest : public KitchenTest, public ::testing::WithParamInterface<const Stack*> {
 protected:
  const Stack& S() const { return *GetParam(); }
  const Recipe& R() const { return *S().recipe; }
  std::string At(const std::string& child) const { return R().Screen() + "/" + child; }
  std::string Star() const { return kKitchen + "KitchenScreen/" + R().star; }
  int LayersShown() {
    int n = 0;
    for (const char* layer : S().layers) n += Shown(At(layer));
    return n;
  }
  void SetUp() override {
    KitchenTest::SetUp();
    Enter(R());
  }
};

TEST_P(StackingTest, EachIngredientShowsItsOwnLayerOnce) {
  EXPECT_EQ(LayersShown(), 0);
  // Backwards, to show the slot and not the order decides the layer.
  for (size_t i = S().tags.size(); i-- > 1;) {
    Land(R(), S().tags[i]);
    EXPECT_TRUE(Shown(At(S().layers[i]))) << S().tags[i];
    Land(R(), S().tags[i]);
  }
  EXPECT_EQ(LayersShown(), static_cast<int>(S().tags.size()) - 1);
  Seconds(2.0);
  EXPECT_FALSE(Shown(At("Clap")));
  EXPECT_EQ(Starts("clapping"), 0);
}

TEST_P(StackingTest, TheOtherGamesIngredientsAreIgnored) {
  for (const char* tag : S().foreign) Land(R(), tag);
  Land(R(), "");
  EXPECT_EQ(LayersShown(), 0);
  // One short of the dish, the foreign tags have not counted.
  for (size_t i = 1; i < S().tags.size(); ++i) Land(R(), S().tags[i]);
  Seconds(1.0);
  EXPECT_EQ(Starts("clapping"), 0);
}

TEST_P(StackingTest, AnyEntryWhileCelebratingClapsOnceMoreHalfASecondLater) {
  for (const char* tag : S().tags) Land(R(), tag);
  Frames(30);
  ASSERT_EQ(Starts("clapping"), 1);
  // A repeated ingredient and a stranger, each landing while the clapping plays.
  for (const char* tag : {S().tags[0], "spoon"}) {
    const size_t from = runtime.heard().size();
    Land(R(), tag);
    Frames(29);
    EXPECT_EQ(Starts("clapping", from), 0) << tag;
    Frames(1);
    EXPECT_EQ(Starts("clapping", from), 1) << tag;
    EXPECT_TRUE(Shown(At("Clap")));
  }
  // The first celebration still ends 4.9 s after the last ingredient and takes the later ones
  // with its screen.
  Seconds(3.5);
  EXPECT_FALSE(Shown(R().Screen()));
  EXPECT_TRUE(Shown(Star()));
  const size_t from = runtime.heard().size();
  Seconds(5.0);
  EXPECT_EQ(Starts("clapping", from), 0);
  EXPECT_TRUE(Shown(kKitchen + "KitchenScreen"));
}

TEST_P(StackingTest, FinishingResetsTheDishAndTheCard) {
  Tap(At("RecipeCard"));
  ASSERT_FALSE(Maximized(R()));
  for (const char* tag : S().tags) Land(R(), tag);
  Seconds(5.0);
  ASSERT_TRUE(Shown(Star()));
  EXPECT_EQ(LayersShown(), 0);
  EXPECT_FALSE(Shown(At("Clap")));
  EXPECT_TRUE(Maximized(R()));
  EXPECT_FALSE(*R().resetVars);
  Enter(R());
  Land(R(), S().tags[0]);
  EXPECT_TRUE(Shown(At(S().layers[0])));
}

INSTANTIATE_TEST_SUITE_P(BothGames, StackingTest, ::testing::Values(&kBurgerStack, &kPizzaStack),
                         [](const auto& info) { return std::string(info.param->recipe->name); });

// "cheese" and "tomatoes" belong to both, at different slots; each game counts its own.
TEST_F(KitchenTest, BurgerAndPizzaKeepTheirOwnSlotsAndFlags) {
  Enter(kBurger);
  Land(kBurger, "cheese");
  Controls().OnClickPizza();
  Obj(kBurger.Screen()).SetActive(false);
  Frames(1);
  game::BurgerScript::resetVars = true;
  for (const char* tag : {"cheese", "tomatoes"}) Land(kPizza, tag);
  EXPECT_TRUE(Shown("Kitchen/PizzaScreen/CheeseLayer"));
  EXPECT_TRUE(Shown("Kitchen/PizzaScreen/TomatoesLayer"));
  EXPECT_TRUE(Shown("Kitchen/BurgerScreen/CheeseLayer"));
  EXPECT_FALSE(Shown("Kitchen/BurgerScreen/TomatoesLayer"));
  EXPECT_TRUE(game::BurgerScript::resetVars);
  // The burger's flag is consumed when its screen is shown, not before.
  Obj(kBurger.Screen()).SetActive(true);
  Frames(1);
  EXPECT_FALSE(game::BurgerScript::resetVars);
  EXPECT_FALSE(Shown("Kitchen/BurgerScreen/CheeseLayer"));
  EXPECT_TRUE(Shown("Kitchen/PizzaScreen/CheeseLayer"));
}

// The extra step of the burger's reset shows again the shown object tagged "topBread": the top
// bread on the counter, which nothing hides, so a reset leaves it as it was.
TEST_F(KitchenTest, BurgerResetLeavesTheTopBreadOnTheCounter) {
  Enter(kBurger);
  Land(kBurger, "topBread");
  game::BurgerScript::resetVars = true;
  Frames(1);
  EXPECT_TRUE(Shown("Kitchen/BurgerScreen/TopBread"));
  EXPECT_FALSE(Shown("Kitchen/BurgerScreen/TopBunLayer"));
  EXPECT_EQ(eng().FindAllWithTag("topBread").size(), 1u);
}

}  // namespace
}  // namespace kitchen_test
