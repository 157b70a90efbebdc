// The drag family on a small scene built in code: a screen holding one draggable thing.
#include "shell/drag_copy.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "game/game.h"
#include "platform/engine.h"
#include "platform/headless/headless.h"

namespace {

using engine::Engine;
using engine::SceneObject;

class OneScene : public engine::SceneSource {
 public:
  std::function<void(Engine&, SceneObject&)> build;
  bool Has(std::string_view) const override { return true; }
  bool Build(std::string_view, Engine& e, SceneObject& root, engine::SceneExtras&,
             std::string*) override {
    build(e, root);
    return true;
  }
};

struct Case {
  const char* script;
  const char* tag;
  bool kitchen;  // released copies wait 0.1 s
};

class DragCopyTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    game::RegisterScripts(registry_);
    sprite_ = &assets_.AddSprite({"thing", 100, 100, {}, {}});
    scenes_.build = [this](Engine& e, SceneObject& root) {
      SceneObject& screen = e.CreateObject("Screen", root);
      SceneObject& thing = e.CreateObject("Thing", screen);
      thing.set_tag(GetParam().tag);
      thing.localPosition = {-500, 0, 0};  // world (460, 540)
      thing.size = {100, 100};
      thing.image = engine::Image{sprite_, true, true, false, {}};
      thing.trigger = engine::Trigger2D{};
      auto script = registry_.Create(GetParam().script);
      auto* drag = static_cast<game::DragCopy*>(&thing.AddScript(std::move(script)));
      drag->thisObj = thing.ref();
      // The parent field is the class's own; set it through the script's declaration.
      struct ParentSetter : engine::Binder {
        engine::ObjRef screen;
        void Field(std::string_view n, engine::ObjRef& f) override {
          if (n != "thisObj") f = screen;
        }
        void Field(std::string_view, std::vector<engine::ObjRef>&) override {}
        void Field(std::string_view, engine::AudioRef&) override {}
        void Field(std::string_view, const engine::Sprite*&) override {}
        void Field(std::string_view, std::vector<const engine::Sprite*>&) override {}
      } setter;
      setter.screen = screen.ref();
      drag->Bind(setter);
    };
    engine_ = std::make_unique<Engine>(rt_, assets_, scenes_);
    std::string error;
    ASSERT_TRUE(engine_->OpenScene("drag", &error)) << error;
    rt_.Frames(*engine_, 1);
  }

  SceneObject& Screen() { return *engine_->Find("Screen"); }
  // Copies are the screen's children after the thing itself.
  std::vector<SceneObject*> Copies() {
    std::vector<SceneObject*> c;
    for (auto& child : Screen().children())
      if (!child->destroyed() && child.get() != engine_->Find("Screen/Thing"))
        c.push_back(child.get());
    return c;
  }
  void Press(float x, float y, int pointer = 0) {
    rt_.Press(x, y, pointer);
    rt_.Frames(*engine_, 1);
  }
  void Move(float x, float y) {
    rt_.Move(x, y);
    rt_.Frames(*engine_, 1);
  }
  void Release(float x, float y, int pointer = 0) {
    rt_.Release(x, y, pointer);
    rt_.Frames(*engine_, 1);
  }
  void Frames(int n) { rt_.Frames(*engine_, n); }

  engine::HeadlessRuntime rt_;
  engine::AssetCatalog assets_;
  engine::ScriptRegistry registry_;
  const engine::Sprite* sprite_ = nullptr;
  OneScene scenes_;
  std::unique_ptr<Engine> engine_;
};

TEST_P(DragCopyTest, CopyFollowsThePointerWhileTheThingStays) {
  Press(460, 540);
  ASSERT_EQ(Copies().size(), 1u);
  SceneObject* copy = Copies()[0];
  EXPECT_EQ(copy->tag(), GetParam().tag);
  EXPECT_TRUE(copy->trigger.has_value());
  EXPECT_FLOAT_EQ(copy->position().x, 460);
  Move(700, 300);
  EXPECT_FLOAT_EQ(copy->position().x, 700);
  EXPECT_FLOAT_EQ(copy->position().y, 300);
  EXPECT_FLOAT_EQ(engine_->Find("Screen/Thing")->position().x, 460);
  // The copy lies under the finger but must not take the presses meant for the thing.
  EXPECT_FALSE(copy->image->catchesPointer);
}

TEST_P(DragCopyTest, ReleasedCopyGoesAfterATenthInTheKitchenAtOnceInTheLivingRoom) {
  Press(460, 540);
  Move(800, 500);
  engine::ObjRef copy = Copies()[0]->ref();
  Release(800, 500);
  if (!GetParam().kitchen) {
    EXPECT_FALSE(copy);
    return;
  }
  ASSERT_TRUE(copy);
  Move(100, 100);  // no longer follows
  EXPECT_FLOAT_EQ(copy->position().x, 800);
  Frames(4);  // 5 frames after the release
  EXPECT_TRUE(copy);
  Frames(1);  // the 6th: 0.1 s
  EXPECT_FALSE(copy);
}

TEST_P(DragCopyTest, ASecondFingerOnTheSameThingMakesNoSecondCopy) {
  Press(460, 540, 0);
  Press(460, 540, 1);
  EXPECT_EQ(Copies().size(), 1u);
}

TEST_P(DragCopyTest, ACopyDestroyedByADropTargetStopsFollowing) {
  Press(460, 540);
  engine_->Destroy(*Copies()[0]);
  Move(900, 900);  // nothing to follow, nothing breaks
  EXPECT_TRUE(Copies().empty());
  Release(900, 900);
  Press(460, 540);  // the release cleared the drag: a new one can start
  EXPECT_EQ(Copies().size(), 1u);
}

// Only the kitchen's copies wait after a release, so only they can meet a new press.
class KitchenDragCopyTest : public DragCopyTest {};

TEST_P(KitchenDragCopyTest, ANewPressWithinATenthKeepsItsOwnCopy) {
  Press(460, 540);
  engine::ObjRef first = Copies()[0]->ref();
  Release(460, 540);
  Frames(2);
  Press(460, 540);
  ASSERT_EQ(Copies().size(), 2u);
  engine::ObjRef second = Copies()[1]->ref();
  Frames(3);  // 6 frames since the first release: its wait ends
  EXPECT_FALSE(first);
  ASSERT_TRUE(second);
  Move(1000, 200);
  EXPECT_FLOAT_EQ(second->position().x, 1000);
}

// Leaving the screen right after letting go ends the release's wait without acting; the copy must
// not be found lying there on the next visit.
TEST_P(DragCopyTest, ACopyReleasedJustBeforeTheScreenIsLeftIsGoneOnTheNextVisit) {
  Press(460, 540);
  Move(800, 500);
  engine::ObjRef copy = Copies()[0]->ref();
  Release(800, 500);
  Screen().SetActive(false);
  // Gone at once, so that on the next visit it touches no drop target before anything runs.
  EXPECT_FALSE(copy);
  Frames(30);
  Screen().SetActive(true);
  Frames(1);
  EXPECT_TRUE(Copies().empty());
}

// Another finger taps the back button while the first still drags: the copy goes with the screen,
// and the first finger's late release still ends the drag.
TEST_P(DragCopyTest, ACopyStillHeldWhenTheScreenIsLeftGoesWithIt) {
  Press(460, 540);
  Move(800, 500);
  engine::ObjRef copy = Copies()[0]->ref();
  Screen().SetActive(false);
  EXPECT_FALSE(copy);
  Release(800, 500);
  Screen().SetActive(true);
  Frames(10);
  EXPECT_TRUE(Copies().empty());
  Press(460, 540);
  EXPECT_EQ(Copies().size(), 1u);
}

const Case kKitchenMembers[] = {{"CakeDrag", "eggs", true},
                                {"PancakeDrag", "flour", true},
                                {"BurgerDrag", "topBread", true},
                                {"PizzaDrag", "olives", true}};
const auto kMemberName = [](const auto& info) { return std::string(info.param.script); };

INSTANTIATE_TEST_SUITE_P(Members, DragCopyTest,
                         ::testing::Values(kKitchenMembers[0], kKitchenMembers[1],
                                           kKitchenMembers[2], kKitchenMembers[3],
                                           Case{"DraggableObjectsScript", "water", false}),
                         kMemberName);
INSTANTIATE_TEST_SUITE_P(Members, KitchenDragCopyTest, ::testing::ValuesIn(kKitchenMembers),
                         kMemberName);

// Each member copies only its own tags; the lists overlap, so look at a tag of each kind.
class DragCopyTagTest : public DragCopyTest {};

TEST_P(DragCopyTagTest, AnUnlistedTagMakesNoCopy) {
  Press(460, 540);
  Move(700, 700);
  Release(700, 700);
  Frames(10);
  EXPECT_TRUE(Copies().empty());
}

INSTANTIATE_TEST_SUITE_P(Unlisted, DragCopyTagTest,
                         ::testing::Values(Case{"CakeDrag", "meat", true},
                                           Case{"PizzaDrag", "meat", true},
                                           Case{"BurgerDrag", "olives", true},
                                           Case{"DraggableObjectsScript", "eggs", false},
                                           Case{"PancakeDrag", "Eggs", true}),
                         [](const auto& info) {
                           return std::string(info.param.script) + "_" + info.param.tag;
                         });

}  // namespace
