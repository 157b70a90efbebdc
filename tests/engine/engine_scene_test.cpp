// Scene loads (at the end of a frame, in the background, failing ones) and animator tweens.
#include <cmath>

#include "engine_test_support.h"

namespace enginetest {
namespace {

using engine::SceneObject;

// Counts starts in a static, which outlives every scene, and in a member, which does not.
class Counter : public engine::Script {
 public:
  static inline int starts = 0;
  int mine = 0;
  void Start() override {
    ++starts;
    ++mine;
    Note(engine(), "counter " + gameObject().name() + " starts=" + std::to_string(starts) +
                       " mine=" + std::to_string(mine));
  }
};

class EngineSceneLoad : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Counter::starts = 0;
  }
};

// The new scene replaces the old one at the end of the frame that asked: the old scene's objects,
// routines and held presses are gone; a static keeps its value.
TEST_F(EngineSceneLoad, ReplacementKeepsStaticsAndNothingElse) {
  scenes_.Add("Two", [](engine::Engine& e, SceneObject& root) {
    Make(e, root, "Fresh").AddScript(std::make_unique<Counter>());
    SceneObject& button = Make(e, root, "Button", {0, 0, 0}, {100, 100}, true);
    AddProbe(button, "new button");
  });
  Open([](engine::Engine& e, SceneObject& root) {
    SceneObject& keeper = Make(e, root, "Keeper");
    keeper.AddScript(std::make_unique<Counter>());
    Probe& one = AddProbe(keeper, "one");
    one.onStart = [](Probe& self) {
      self.StartRoutine(0.5f, [&self] { self.Say("timed"); });
      self.StartEveryFrame([&self] {
        self.Say("tick");
        return false;
      });
    };
    one.onUpdate = [](Probe& self) {
      if (self.engine().frame() == 3) self.engine().LoadScene("Two");
    };
    AddProbe(Make(e, root, "Button", {0, 0, 0}, {100, 100}, true), "old button");
  });
  const engine::ObjRef keeper = Find("Keeper")->ref();
  Frames(1);
  const engine::Vec2 at = Centre(*Find("Button"));
  runtime_.Press(at.x, at.y);
  Frames(2);
  EXPECT_EQ(eng().sceneName(), "Two");
  EXPECT_FALSE(keeper);
  EXPECT_EQ(Find("Keeper"), nullptr);
  EXPECT_NE(Find("Fresh"), nullptr);
  runtime_.Release(at.x, at.y);  // the press was in the old scene
  Frames(40);

  EXPECT_EQ(Journal(), (Log{
                           "f1 counter Keeper starts=1 mine=1",
                           "f1 one.Start",
                           "f1 one.tick",
                           "f1 old button.Start",
                           "f2 old button.Down",
                           "f2 one.tick",
                           "f3 one.tick",
                           "f4 counter Fresh starts=2 mine=1",
                           "f4 new button.Start",
                       }));
  EXPECT_EQ(eng().pendingRoutines(), 0u);
}

// A window may hold a frame's load, show that frame, and build the scene apart before the next:
// scripts see the very frames they see when the frame builds it, and until the build the old
// scene is whole (its routines too).
TEST_F(EngineSceneLoad, AHeldLoadIsSeenAsOneBuiltAtTheFramesEnd) {
  const auto play = [this](bool hold) {
    Journal().clear();
    scenes_.Add("Two", [](engine::Engine& e, SceneObject& root) {
      Probe& two = AddProbe(Make(e, root, "Two"), "two");
      two.logUpdate = true;
    });
    Open([](engine::Engine& e, SceneObject& root) {
      Probe& one = AddProbe(Make(e, root, "One"), "one");
      one.logUpdate = true;
      one.onStart = [](Probe& self) {
        self.StartEveryFrame([&self] {
          self.Say("tick");
          return false;
        });
      };
      one.onUpdate = [](Probe& self) {
        if (self.engine().frame() == 2) self.engine().LoadScene("Two");
      };
    });
    for (int i = 0; i < 4; ++i) {
      if (!hold) {
        Frames(1);
        continue;
      }
      eng().StepHoldingLoad(1.0 / 60);
      if (!eng().loadHeld()) continue;
      EXPECT_EQ(eng().frame(), 2);
      EXPECT_EQ(eng().sceneName(), "Test");
      EXPECT_NE(Find("One"), nullptr);
      EXPECT_EQ(eng().pendingRoutines(), 1u);
      eng().CarryOutLoad();
      EXPECT_FALSE(eng().loadHeld());
      EXPECT_EQ(eng().sceneName(), "Two");
    }
    return Journal();
  };
  const Log built = play(false);
  EXPECT_EQ(built, (Log{"f1 one.Start", "f1 one.tick", "f1 one.Update", "f2 one.Update",
                        "f2 one.tick", "f3 two.Start", "f3 two.Update", "f4 two.Update"}));
  EXPECT_EQ(play(true), built);
}

// A held load that cannot be built leaves the old scene, and its undo runs at the build.
TEST_F(EngineSceneLoad, AHeldLoadThatFailsUndoesAtTheBuild) {
  bool undone = false;
  Open([&undone](engine::Engine& e, SceneObject& root) {
    Probe& one = AddProbe(Make(e, root, "One"), "one");
    one.onUpdate = [&undone](Probe& self) {
      if (self.engine().frame() == 1)
        self.engine().LoadScene("Missing", [&undone] { undone = true; });
    };
  });
  eng().StepHoldingLoad(1.0 / 60);
  ASSERT_TRUE(eng().loadHeld());
  EXPECT_FALSE(undone);
  EXPECT_TRUE(eng().lastLoadError().empty());
  eng().CarryOutLoad();
  EXPECT_TRUE(undone);
  EXPECT_FALSE(eng().loadHeld());
  EXPECT_FALSE(eng().lastLoadError().empty());
  EXPECT_EQ(eng().sceneName(), "Test");
  EXPECT_NE(Find("One"), nullptr);
}

// Opened from inside a hook, a scene waits for the frame's end as a load does: the rest of that
// frame still runs in the old scene. A name no scene has is refused at once.
TEST_F(EngineSceneLoad, OpenedFromAHookTheSceneWaitsForTheFrameToEnd) {
  scenes_.Add("Two", [](engine::Engine& e, SceneObject& root) {
    AddProbe(Make(e, root, "Fresh"), "fresh");
  });
  Open([](engine::Engine& e, SceneObject& root) {
    Probe& opener = AddProbe(Make(e, root, "Opener"), "opener");
    opener.onUpdate = [](Probe& self) {
      if (self.engine().frame() != 2) return;
      std::string error;
      self.Say(self.engine().OpenScene("Nowhere", &error) ? "opened Nowhere" : "refused Nowhere");
      self.Say(self.engine().OpenScene("Two", &error) ? "opened Two" : error);
      self.StartRoutine(0, [&self] { self.Say("routine"); });
    };
    Probe& later = AddProbe(Make(e, root, "Later"), "later");
    later.onUpdate = [](Probe& self) {
      if (self.engine().frame() == 2) self.Say(self.engine().sceneName());
    };
  });
  Frames(3);
  EXPECT_EQ(Journal(), (Log{"f1 opener.Start", "f1 later.Start", "f2 opener.refused Nowhere",
                            "f2 opener.opened Two", "f2 later.Test", "f3 fresh.Start"}));
  EXPECT_EQ(eng().sceneName(), "Two");
}

struct FailCase {
  const char* what;
  const char* scene;
};

class EngineSceneLoadFails : public EngineFixture,
                             public ::testing::WithParamInterface<FailCase> {};

// A load that fails keeps the old scene running as it was.
TEST_P(EngineSceneLoadFails, KeepsTheOldScene) {
  scenes_.AddFailing("Broken", [](engine::Engine& e, SceneObject& root) {
    Make(e, Make(e, root, "Half"), "Built");
    return false;
  });
  const std::string target = GetParam().scene;
  Open([target](engine::Engine& e, SceneObject& root) {
    Probe& stay = AddProbe(Make(e, root, "Stay"), "stay");
    stay.onStart = [](Probe& self) { self.StartRoutine(0.2f, [&self] { self.Say("timed"); }); };
    stay.onUpdate = [target](Probe& self) {
      if (self.engine().frame() == 2) self.engine().LoadScene(target);
      if (self.engine().frame() == 4) self.Say("still here");
    };
  });
  const engine::ObjRef stay = Find("Stay")->ref();
  const size_t objects = eng().objectCount();
  Frames(2);

  EXPECT_EQ(eng().sceneName(), "Test") << GetParam().what;
  EXPECT_TRUE(stay);
  EXPECT_EQ(Find("Half"), nullptr);
  EXPECT_EQ(eng().objectCount(), objects) << "the half-built scene was not let go";
  EXPECT_FALSE(eng().lastLoadError().empty());

  std::string error;
  EXPECT_FALSE(eng().OpenScene(target, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(eng().sceneName(), "Test");
  Frames(20);
  EXPECT_EQ(Journal(), (Log{"f1 stay.Start", "f4 stay.still here", "f13 stay.timed"}))
      << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Engine, EngineSceneLoadFails,
                         ::testing::Values(FailCase{"the build fails halfway", "Broken"},
                                           FailCase{"no such scene", "Missing"}));

// A background load reads not done for the rest of the frame that asked, and done, with the new
// scene current, once that frame has ended. A routine polling it in the new scene sees done; the
// poller left in the old scene never runs again.
// The frame that asks for a background load is still shown whole; the new scene replaces it at
// the end of the next frame, and only then does the handle read done.
TEST_F(EngineSceneLoad, AsyncLoadIsDoneAtTheEndOfTheNextFrame) {
  static std::shared_ptr<const engine::SceneLoad> load;
  load.reset();
  auto done = [] { return std::string(load && load->done ? "done" : "not done"); };
  scenes_.Add("Two", [done](engine::Engine& e, SceneObject& root) {
    Probe& two = AddProbe(Make(e, root, "Two"), "two");
    two.onStart = [done](Probe& self) {
      self.StartEveryFrame([&self, done] {
        self.Say("polls " + done());
        return load->done;
      });
    };
  });
  Open([done](engine::Engine& e, SceneObject& root) {
    Probe& loader = AddProbe(Make(e, root, "Loader"), "loader");
    loader.onStart = [done](Probe& self) {
      self.StartRoutine(1.0f / 60, [&self, done] { self.Say("routine sees " + done()); });
    };
    loader.onUpdate = [done](Probe& self) {
      if (self.engine().frame() != 2) return;
      load = self.engine().LoadSceneAsync("Two");
      self.StartEveryFrame([&self, done] {
        self.Say("polls " + done());
        return load->done;
      });
    };
    Probe& later = AddProbe(Make(e, root, "Later"), "later");
    later.onUpdate = [done](Probe& self) {
      if (self.engine().frame() == 2) self.Say("sees " + done());
    };
  });
  Frames(1);
  EXPECT_EQ(eng().sceneName(), "Test");
  Frames(1);
  ASSERT_TRUE(load);
  EXPECT_FALSE(load->done);
  EXPECT_EQ(eng().sceneName(), "Test");
  Frames(1);
  EXPECT_TRUE(load->done);
  EXPECT_EQ(load->name, "Two");
  EXPECT_EQ(eng().sceneName(), "Two");
  Frames(5);

  EXPECT_EQ(Journal(), (Log{
                           "f1 loader.Start",
                           "f1 later.Start",
                           "f2 loader.polls not done",
                           "f2 later.sees not done",
                           "f2 loader.routine sees not done",
                           "f3 loader.polls not done",
                           "f4 two.Start",
                           "f4 two.polls done",
                       }));
  EXPECT_EQ(eng().pendingRoutines(), 0u);
  load.reset();
}

// A failing background load leaves the old scene, and the handle never reads done.
TEST_F(EngineSceneLoad, FailingAsyncLoadIsNeverDone) {
  std::shared_ptr<const engine::SceneLoad> load;
  Open([](engine::Engine& e, SceneObject& root) { AddProbe(Make(e, root, "Stay"), "stay"); });
  Frames(1);
  load = eng().LoadSceneAsync("Missing");
  Frames(3);
  EXPECT_FALSE(load->done);
  EXPECT_EQ(eng().sceneName(), "Test");
  EXPECT_NE(Find("Stay"), nullptr);
  EXPECT_FALSE(eng().lastLoadError().empty());
}

// --- Animator -----------------------------------------------------------------------------------

class EngineAnimator : public EngineFixture {};

// SetBool picks the new state at once; the shown values reach it after tweenSeconds of frames.
TEST_F(EngineAnimator, SetBoolChangesStateAndTweenReachesItInTweenSeconds) {
  const engine::Sprite* closed = &assets_.AddSprite({"closed", 10, 10, {}, {}});
  const engine::Sprite* open = &assets_.AddSprite({"open", 10, 10, {}, {}});
  Open([&](engine::Engine& e, SceneObject& root) {
    SceneObject& lid = Make(e, root, "Lid", {}, {100, 100}, true);
    lid.image->sprite = closed;
    lid.animator.emplace();
    engine::Animator& a = *lid.animator;
    a.params = {{"open", false}};
    a.states = {engine::AnimatorState{{{"open", true}}, open, 90.0f, 2.0f, engine::Vec2{0, -20}},
                engine::AnimatorState{{{"open", false}}, closed, 0.0f, 1.0f, engine::Vec2{}}};
    a.tweenSeconds = 0.25f;
  });
  Frames(3);
  SceneObject* lid = Find("Lid");
  engine::Animator& a = *lid->animator;
  ASSERT_EQ(a.Current(), &a.states[1]);
  EXPECT_FLOAT_EQ(a.scale, 1.0f);

  a.SetBool("open", true);
  EXPECT_TRUE(a.GetBool("open"));
  EXPECT_EQ(a.Current(), &a.states[0]);

  const int tweenFrames = static_cast<int>(std::lround(0.25 / engine::HeadlessRuntime::kStep));
  std::vector<float> scales;
  for (int i = 0; i < tweenFrames + 3; ++i) {
    Frames(1);
    scales.push_back(a.scale);
  }
  for (int i = 1; i < tweenFrames; ++i) {
    EXPECT_GT(scales[i], scales[i - 1]) << "frame " << i;
    EXPECT_LT(scales[i - 1], 2.0f - 1e-3f) << "reached early, frame " << i;
  }
  EXPECT_NEAR(scales[tweenFrames - 1], 2.0f, 1e-4f);
  EXPECT_NEAR(scales.back(), 2.0f, 1e-4f);
  EXPECT_NEAR(lid->DrawRotation(), 90.0f, 1e-3f);
  EXPECT_NEAR(a.offset.y, -20.0f, 1e-3f);
  EXPECT_EQ(lid->image->sprite, open);
  EXPECT_NEAR(lid->WorldRect().w, 200.0f, 1e-2f);

  // And back, from where it stands.
  a.SetBool("open", false);
  EXPECT_EQ(a.Current(), &a.states[1]);
  Frames(tweenFrames - 1);
  EXPECT_GT(a.scale, 1.0f + 1e-4f);
  Frames(1);
  EXPECT_NEAR(a.scale, 1.0f, 1e-4f);
  EXPECT_NEAR(lid->DrawRotation(), 0.0f, 1e-3f);
  EXPECT_EQ(lid->image->sprite, closed);
}

}  // namespace
}  // namespace enginetest
