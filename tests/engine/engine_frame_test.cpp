// The frame loop: activation through parents, the order of the hooks within one frame, and when
// Start() runs.
#include "engine_test_support.h"

namespace enginetest {
namespace {

using engine::SceneObject;

// --- Activation through parents ---------------------------------------------------------------

struct ActivationCase {
  const char* what;
  std::vector<std::pair<char, bool>> ops;  // object ('P', 'C', 'G') and the flag it is given
  bool activeP, activeC, activeG;
  bool selfP, selfC, selfG;
};

class EngineActivation : public EngineFixture,
                         public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(EngineActivation, FollowsOwnFlagAndEveryParent) {
  const ActivationCase& c = GetParam();
  Open(
      [](engine::Engine& e, SceneObject& root) { Make(e, Make(e, Make(e, root, "P"), "C"), "G"); });
  SceneObject* p = Find("P");
  SceneObject* ch = Find("P/C");
  SceneObject* g = Find("P/C/G");
  for (auto [who, shown] : c.ops) (who == 'P' ? p : who == 'C' ? ch : g)->SetActive(shown);

  EXPECT_EQ(
      (std::vector<bool>{p->activeInHierarchy(), ch->activeInHierarchy(), g->activeInHierarchy()}),
      (std::vector<bool>{c.activeP, c.activeC, c.activeG}));
  EXPECT_EQ((std::vector<bool>{p->activeSelf(), ch->activeSelf(), g->activeSelf()}),
            (std::vector<bool>{c.selfP, c.selfC, c.selfG}));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EngineActivation,
    ::testing::Values(
        ActivationCase{"nothing hidden", {}, true, true, true, true, true, true},
        ActivationCase{"top hidden", {{'P', false}}, false, false, false, false, true, true},
        ActivationCase{"middle hidden", {{'C', false}}, true, false, false, true, false, true},
        ActivationCase{"parent shown again keeps the hidden child hidden",
                       {{'C', false}, {'P', false}, {'P', true}},
                       true,
                       false,
                       false,
                       true,
                       false,
                       true},
        ActivationCase{"leaf hidden under a hidden top stays hidden when the top is shown",
                       {{'P', false}, {'G', false}, {'P', true}},
                       true,
                       true,
                       false,
                       true,
                       true,
                       false},
        ActivationCase{"hidden and shown again",
                       {{'G', false}, {'G', true}},
                       true,
                       true,
                       true,
                       true,
                       true,
                       true}));

// --- Hook order within one frame ----------------------------------------------------------------

class EngineFrameOrder : public EngineFixture {};

TEST_F(EngineFrameOrder, RunsEachPhaseInTurn) {
  scenes_.Add("Next", [](engine::Engine& e, SceneObject&) { Note(e, "build Next"); });
  Open([](engine::Engine& e, SceneObject& root) {
    SceneObject& button = Make(e, root, "Button", {100, 100, 0}, {50, 50}, true);
    AddProbe(button, "btn");
    button.button.emplace();
    button.button->onTap = engine::TapBinding{
        button.ref(),
        0,
        [](engine::Script& s, SceneObject*) { static_cast<Probe&>(s).Say("Tap"); },
        {},
        "btn"};

    SceneObject& left = Make(e, root, "Left", {500, 500, 0}, {20, 20});
    left.trigger.emplace();
    AddProbe(left, "left");
    SceneObject& right = Make(e, root, "Right", {800, 500, 0}, {20, 20});
    right.trigger.emplace();
    AddProbe(right, "right");

    SceneObject& late = Make(e, root, "Late");
    late.SetActive(false);
    AddProbe(late, "late").logUpdate = true;

    AddProbe(Make(e, root, "Doomed"), "doomed").logDestroy = true;

    Probe& driver = AddProbe(Make(e, root, "Driver"), "driver");
    driver.logUpdate = true;
    driver.onUpdate = [](Probe& self) {
      engine::Engine& e = self.engine();
      if (e.frame() != 2) return;
      // Everything set up here shows in frame 3, each in its own phase.
      e.Find("Right")->localPosition = {505, 500, 0};
      e.Find("Late")->SetActive(true);
      self.StartRoutine(0, [&self] {
        self.Say("routine");
        self.engine().Destroy(*self.engine().Find("Doomed"));
        self.engine().LoadScene("Next");
      });
    };
  });

  Frames(2);
  const engine::Vec2 at = Centre(*Find("Button"));
  runtime_.Press(at.x, at.y);
  runtime_.Release(at.x, at.y);
  Frames(1);

  EXPECT_EQ(Journal(), (Log{
                           "f1 btn.Start",
                           "f1 left.Start",
                           "f1 right.Start",
                           "f1 doomed.Start",
                           "f1 driver.Start",
                           "f1 driver.Update",
                           "f2 driver.Update",
                           "f3 btn.Down",
                           "f3 btn.Up",
                           "f3 btn.Tap",
                           "f3 left.Enter(Right)",
                           "f3 right.Enter(Left)",
                           "f3 late.Start",
                           "f3 late.Update",
                           "f3 driver.Update",
                           "f3 driver.routine",
                           "~doomed",
                           "f3 build Next",
                       }));
  EXPECT_EQ(eng().sceneName(), "Next");
}

// Start and Update follow the tree (parents first, children in sibling order), not the order in
// which objects were made, and a sibling move is seen from the next frame on.
TEST_F(EngineFrameOrder, StartAndUpdateFollowTheTree) {
  Open([](engine::Engine& e, SceneObject& root) {
    SceneObject& a = Make(e, root, "A");
    SceneObject& b = Make(e, root, "B");
    SceneObject& a1 = Make(e, a, "A1");
    SceneObject& a2 = Make(e, a, "A2");
    SceneObject& a1a = Make(e, a1, "A1a");
    for (auto [o, name] : std::vector<std::pair<SceneObject*, const char*>>{
             {&b, "b"}, {&a2, "a2"}, {&a1a, "a1a"}, {&a1, "a1"}, {&a, "a"}, {&a, "a'"}})
      AddProbe(*o, name).logUpdate = true;
  });
  Frames(1);
  Find("B")->SetSiblingIndex(0);
  Frames(1);

  EXPECT_EQ(Journal(), (Log{
                           "f1 a.Start",
                           "f1 a'.Start",
                           "f1 a1.Start",
                           "f1 a1a.Start",
                           "f1 a2.Start",
                           "f1 b.Start",
                           "f1 a.Update",
                           "f1 a'.Update",
                           "f1 a1.Update",
                           "f1 a1a.Update",
                           "f1 a2.Update",
                           "f1 b.Update",
                           "f2 b.Update",
                           "f2 a.Update",
                           "f2 a'.Update",
                           "f2 a1.Update",
                           "f2 a1a.Update",
                           "f2 a2.Update",
                       }));
}

// --- Start: once, before the first Update, only once active ------------------------------------

struct StartCase {
  bool showerFirst;
  Log childLines;
};

class EngineStart : public EngineFixture, public ::testing::WithParamInterface<StartCase> {};

// A child under a hidden parent is shown in frame 2 by another script, hidden in frame 3 and shown
// again in frame 4. Its Start comes in frame 3, the first frame that begins with it active, before
// any Update of it, and never again. A shower earlier in the tree hides and shows it before its
// Update in the same frame, one later in the tree after it.
TEST_P(EngineStart, RunsOnceBeforeFirstUpdateWhenFirstActive) {
  const bool showerFirst = GetParam().showerFirst;
  Open([showerFirst](engine::Engine& e, SceneObject& root) {
    auto makeShower = [&] {
      Probe& shower = AddProbe(Make(e, root, "Shower"), "shower");
      shower.onUpdate = [](Probe& self) {
        const int64_t f = self.engine().frame();
        if (f >= 2 && f <= 4) self.engine().Find("P")->SetActive(f != 3);
      };
    };
    if (showerFirst) makeShower();
    SceneObject& p = Make(e, root, "P");
    p.SetActive(false);
    AddProbe(Make(e, p, "C"), "c").logUpdate = true;
    if (!showerFirst) makeShower();
  });
  Frames(6);

  Log childLines;
  for (const std::string& line : Journal())
    if (line.find(" c.") != std::string::npos) childLines.push_back(line);
  EXPECT_EQ(childLines, GetParam().childLines);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EngineStart,
    ::testing::Values(StartCase{false, {"f3 c.Start", "f3 c.Update", "f5 c.Update", "f6 c.Update"}},
                      StartCase{true,
                                {"f3 c.Start", "f4 c.Update", "f5 c.Update", "f6 c.Update"}}));

// A script added while the frame runs gets its Start in the next frame, before its Update.
TEST_F(EngineFrameOrder, StartOfObjectMadeDuringUpdateComesNextFrame) {
  Open([](engine::Engine& e, SceneObject& root) {
    Probe& maker = AddProbe(Make(e, root, "Maker"), "maker");
    maker.onUpdate = [](Probe& self) {
      if (self.engine().frame() != 1) return;
      // Made under the root, ahead of nothing: it lies after Maker in the tree.
      SceneObject& made = self.engine().CreateObject("Made", self.engine().root());
      AddProbe(made, "made").logUpdate = true;
    };
  });
  Frames(3);
  EXPECT_EQ(Journal(),
            (Log{"f1 maker.Start", "f2 made.Start", "f2 made.Update", "f3 made.Update"}));
}

}  // namespace
}  // namespace enginetest
