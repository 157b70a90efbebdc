// OnDisable: told when a started script's object stops being active by a hide, not by a destroy.
#include "engine/engine_test_support.h"

namespace enginetest {
namespace {

using engine::SceneObject;

class EngineDisable : public EngineFixture {};

TEST_F(EngineDisable, HidingAParentTellsStartedScriptsOnceAndTheirRoutinesNeverAct) {
  Probe* child = nullptr;
  Probe* unstarted = nullptr;
  Open([&](engine::Engine& e, SceneObject& root) {
    SceneObject& screen = Make(e, root, "Screen");
    child = &AddProbe(Make(e, screen, "Child"), "child");
    child->logDisable = true;
    SceneObject& hidden = Make(e, screen, "Hidden");
    hidden.SetActive(false);
    unstarted = &AddProbe(hidden, "hidden");
    unstarted->logDisable = true;
  });
  Frames(1);
  child->StartRoutine(1.0f, [&] { child->Say("routine"); });
  Find("Screen")->SetActive(false);
  Find("Screen")->SetActive(false);  // already hidden: not told twice
  Find("Screen")->SetActive(true);
  Frames(90);
  // The routine never acts, and the script that never started is not told.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"f1 child.Start", "f1 child.Disable"}));
  (void)unstarted;
}

TEST_F(EngineDisable, DestroyingTellsNothing) {
  Open([&](engine::Engine& e, SceneObject& root) {
    AddProbe(Make(e, root, "Thing"), "thing").logDisable = true;
  });
  Frames(1);
  eng().Destroy(*Find("Thing"));
  Frames(1);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"f1 thing.Start"}));
}

}  // namespace
}  // namespace enginetest
