// Input and contacts: which object a press reaches, where the release goes, when a tap happens,
// and when trigger bodies are told they began to overlap.
#include "engine_test_support.h"

namespace enginetest {
namespace {

using engine::SceneObject;
using engine::Vec2;

// Feeds pointer presses, moves and releases, and moving trigger bodies, to a small tree built in
// Open, then compares the journal the probes write with exact lines such as "f2 top.Down". Input
// given between two frames is seen by the next one, so the pointer tests run one frame, press, and
// expect frame 2. The journal is shared by the probes of a test, so a test either clears it after
// the first frame or filters it by line ending. The expected lines fix both who is told and in
// what order.
Log Only(const std::string& suffix) {
  Log out;
  for (const std::string& line : Journal())
    if (line.ends_with(suffix)) out.push_back(line);
  return out;
}

// A point given from the scene's centre, on the screen.
Vec2 At(engine::Engine& e, float x, float y) {
  // Offsets are added to the root's position, so the numbers in the cases do not depend on where
  // the root lies on the screen.
  const engine::Vec3 c = e.root().position();
  return {c.x + x, c.y + y};
}

// The handler casts the script to Probe without a check, so the object must already carry a probe
// as the script being called. The callers here add the probe first and bind afterwards.
void BindTap(SceneObject& o) {
  o.button.emplace();
  o.button->onTap =
      engine::TapBinding{o.ref(),
                         0,
                         [](engine::Script& s, SceneObject*) { static_cast<Probe&>(s).Say("Tap"); },
                         {},
                         o.name() + ":Tap"};
}

// --- Which object a press reaches -------------------------------------------------------------

struct PressCase {
  const char* what;
  // Runs after Open and before the first frame, so the change is in place well before the press.
  std::function<void(engine::Engine&)> prepare;
  float x, y;           // from the scene's centre
  const char* reaches;  // the probe told, or nullptr
};

class EnginePress : public EngineFixture, public ::testing::WithParamInterface<PressCase> {};

// Back (400 wide) under Front (200, shifted right) whose child Top (60) lies right of centre;
// Cover, a later sibling of Front, overlaps Front's left edge.
TEST_P(EnginePress, GoesToTheTopmostActiveObjectThatCatchesIt) {
  const PressCase& c = GetParam();
  // Spans along x from the centre: Back -200 to 200, Front -50 to 150, Top 70 to 130, Cover -90 to
  // -30. At -40 Back, Front and Cover overlap, and Cover wins as the later sibling; at 100 Back,
  // Front and Top overlap, and Top wins as the child.
  Open([](engine::Engine& e, SceneObject& root) {
    AddProbe(Make(e, root, "Back", {0, 0, 0}, {400, 400}, true), "back");
    SceneObject& front = Make(e, root, "Front", {50, 0, 0}, {200, 200}, true);
    AddProbe(front, "front");
    AddProbe(Make(e, front, "Top", {50, 0, 0}, {60, 60}, true), "top");
    AddProbe(Make(e, root, "Cover", {-60, 0, 0}, {60, 60}, true), "cover");
  });
  c.prepare(eng());
  Frames(1);
  const Vec2 p = At(eng(), c.x, c.y);
  // Queued between frames 1 and 2, which is why the expected line carries "f2".
  runtime_.Press(p.x, p.y);
  Frames(1);
  // Comparing the whole filtered list also shows that the press stops at one object: a second Down
  // from something underneath would make the lists differ.
  EXPECT_EQ(Only(".Down"), c.reaches ? Log{std::string("f2 ") + c.reaches + ".Down"} : Log{})
      << c.what;
}

// The test calls prepare without checking it, and calling an empty std::function throws, so the
// plain cases need a callable that does nothing.
auto Nothing = [](engine::Engine&) {};

// The cases at 100 press a point inside Back, Front and Top. Taking Top out of play must let the
// press fall to Front; taking Front out must let it fall to Back, since Top goes with its parent.
INSTANTIATE_TEST_SUITE_P(
    Engine, EnginePress,
    ::testing::Values(
        PressCase{"a child lies over its parent", Nothing, 100, 0, "top"},
        PressCase{"the parent outside its child", Nothing, 0, 0, "front"},
        PressCase{"a later sibling lies over an earlier one", Nothing, -40, 0, "cover"},
        PressCase{"only the bottom one there", Nothing, -150, 0, "back"},
        PressCase{"nothing there", Nothing, 300, 0, nullptr},
        PressCase{"a disabled image catches nothing",
                  [](engine::Engine& e) { e.Find("Front/Top")->image->enabled = false; }, 100, 0,
                  "front"},
        PressCase{"an image that does not catch",
                  [](engine::Engine& e) { e.Find("Front/Top")->image->catchesPointer = false; },
                  100, 0, "front"},
        PressCase{"a hidden object",
                  [](engine::Engine& e) { e.Find("Front/Top")->SetActive(false); }, 100, 0,
                  "front"},
        PressCase{"the child of a hidden parent",
                  [](engine::Engine& e) { e.Find("Front")->SetActive(false); }, 100, 0, "back"},
        PressCase{"a destroyed object", [](engine::Engine& e) { e.Destroy(*e.Find("Front")); }, 100,
                  0, "back"},
        PressCase{"a sibling moved to the bottom",
                  [](engine::Engine& e) { e.Find("Cover")->SetSiblingIndex(0); }, -40, 0, "front"},
        PressCase{"a small picture reaches as far as its reach",
                  [](engine::Engine& e) {
                    // A reach of 160 high extends 80 either way from Top's centre, so 75 still
                    // hits, although the picture itself ends at 30.
                    e.Find("Front/Top")->image->reach = {60, 160};
                  },
                  100, 75, "top"},
        PressCase{"and no farther",
                  [](engine::Engine& e) {
                    // 85 is past Top's 80 but still within Front, which extends to 100, so the
                    // parent gets the press.
                    e.Find("Front/Top")->image->reach = {60, 160};
                  },
                  100, 85, "front"}));

// --- Release and tap --------------------------------------------------------------------------

struct PointerStep {
  // The test runs up to the frame before this one and then sends the input.
  int64_t frame;     // the frame that sees it
  char kind;         // 'd' press, 'm' move, 'u' release
  // "none" stands for an empty spot; the other names are looked up in the tree, and the pointer
  // goes to that object's centre.
  const char* over;  // "A", "B", "Plain" or "none"
};

struct TapCase {
  const char* what;
  // Listed in frame order, because the test runs forwards from step to step. Steps with the same
  // frame are sent together before it runs.
  std::vector<PointerStep> steps;
  // The entire journal from frame 2 on, so an unexpected extra line fails the case too.
  Log expected;
  // The default lets a case leave this out when the tree needs no change.
  std::function<void(engine::Engine&)> prepare = [](engine::Engine&) {};
};

class EngineTap : public EngineFixture, public ::testing::WithParamInterface<TapCase> {};

// Replays the steps of a case against two buttons, A and B, and Plain, which has a probe but no
// button. Up is expected on the object pressed, wherever the pointer ends; Tap needs the release
// to be over that same object as well.
TEST_P(EngineTap, ReleaseGoesToThePressedObjectAndTapsOnlyOnTheSameButton) {
  const TapCase& c = GetParam();
  Open([](engine::Engine& e, SceneObject& root) {
    for (auto [name, x] : std::vector<std::pair<const char*, float>>{{"A", -200}, {"B", 200}}) {
      SceneObject& o = Make(e, root, name, {x, 0, 0}, {100, 100}, true);
      AddProbe(o, name == std::string("A") ? "a" : "b");
      BindTap(o);
    }
    AddProbe(Make(e, root, "Plain", {0, 300, 0}, {100, 100}, true), "plain");
  });
  c.prepare(eng());
  Frames(1);
  // Drops what the probes wrote while starting in frame 1, so the expected logs begin with the
  // pointer.
  Journal().clear();
  for (const PointerStep& s : c.steps) {
    // For a step in frame 5 this finishes frame 4, and the input below is then seen by frame 5.
    // For a step in frame 2 nothing is left to run.
    RunTo(s.frame - 1);
    const std::string over = s.over;
    // The empty spot is at y -400, clear of A and B, which span -50 to 50, and of Plain, which
    // spans 250 to 350.
    const Vec2 p = over == "none" ? At(eng(), 0, -400) : Centre(*Find(over));
    if (s.kind == 'd') runtime_.Press(p.x, p.y);
    if (s.kind == 'm') runtime_.Move(p.x, p.y);
    if (s.kind == 'u') runtime_.Release(p.x, p.y);
  }
  // The last step of any case falls in frame 5, so three more frames pass in which a late or
  // repeated line would show up.
  RunTo(8);
  EXPECT_EQ(Journal(), c.expected) << c.what;
}

// Moving off the button does not cancel the press: in "dragged away and back" the tap still comes,
// as only the place of release counts. Switching off interactable removes the Tap line but leaves
// Down and Up.
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineTap,
    ::testing::Values(
        TapCase{"press and release on one button in one frame",
                {{2, 'd', "A"}, {2, 'u', "A"}},
                {"f2 a.Down", "f2 a.Up", "f2 a.Tap"}},
        TapCase{"held over frames",
                {{2, 'd', "A"}, {5, 'u', "A"}},
                {"f2 a.Down", "f5 a.Up", "f5 a.Tap"}},
        TapCase{"released over another button",
                {{2, 'd', "A"}, {3, 'u', "B"}},
                {"f2 a.Down", "f3 a.Up"}},
        TapCase{
            "released over nothing", {{2, 'd', "A"}, {3, 'u', "none"}}, {"f2 a.Down", "f3 a.Up"}},
        TapCase{"dragged away and back",
                {{2, 'd', "A"}, {3, 'm', "B"}, {4, 'm', "A"}, {5, 'u', "A"}},
                {"f2 a.Down", "f5 a.Up", "f5 a.Tap"}},
        TapCase{
            "pressed over nothing, released on a button", {{2, 'd', "none"}, {3, 'u', "A"}}, {}},
        TapCase{"an object without a button",
                {{2, 'd', "Plain"}, {3, 'u', "Plain"}},
                {"f2 plain.Down", "f3 plain.Up"}},
        TapCase{"a button that is not interactable",
                {{2, 'd', "B"}, {3, 'u', "B"}},
                {"f2 b.Down", "f3 b.Up"},
                [](engine::Engine& e) { e.Find("B")->button->interactable = false; }}));

// A button destroyed while held gets no release and no tap; the next press works as before.
TEST_F(EngineFixture, EngineTapPressedButtonDestroyedWhileHeld) {
  Open([](engine::Engine& e, SceneObject& root) {
    for (auto [name, x] : std::vector<std::pair<const char*, float>>{{"A", -200}, {"B", 200}}) {
      SceneObject& o = Make(e, root, name, {x, 0, 0}, {100, 100}, true);
      AddProbe(o, name == std::string("A") ? "a" : "b");
      BindTap(o);
    }
  });
  Frames(1);
  Journal().clear();
  // Both centres are read while A still exists, because the release further down needs A's spot
  // after A has been destroyed.
  const Vec2 a = Centre(*Find("A")), b = Centre(*Find("B"));
  runtime_.Press(a.x, a.y);
  Frames(1);
  // Destroyed between frames 2 and 3, with the press still open. The release that follows lands in
  // frame 3, and the expected log has no f3 line.
  eng().Destroy(*Find("A"));
  runtime_.Release(a.x, a.y);
  Frames(1);
  // Press and release are both seen by frame 4, which yields a full Down, Up and Tap on B and
  // shows that no state of the lost press lingers.
  runtime_.Press(b.x, b.y);
  runtime_.Release(b.x, b.y);
  Frames(1);
  EXPECT_EQ(Journal(), (Log{"f2 a.Down", "f4 b.Down", "f4 b.Up", "f4 b.Tap"}));
}

// Two pointers: each release goes to what that pointer pressed; only the primary one counts as
// primaryPressedThisFrame and moves pointerPosition.
TEST_F(EngineFixture, EngineTapSecondPointerKeepsItsOwnPress) {
  Open([](engine::Engine& e, SceneObject& root) {
    for (auto [name, x] : std::vector<std::pair<const char*, float>>{{"A", -200}, {"B", 200}}) {
      SceneObject& o = Make(e, root, name, {x, 0, 0}, {100, 100}, true);
      AddProbe(o, name == std::string("A") ? "a" : "b");
      BindTap(o);
    }
    // Reports from Update, so its lines show the pointer state as a script sees it in that frame.
    Probe& watch = AddProbe(Make(e, root, "Watch"), "watch");
    watch.onUpdate = [](Probe& self) {
      engine::Engine& en = self.engine();
      if (en.primaryPressedThisFrame()) self.Say("primary pressed");
      // Writes the number of a held pointer and a dash for one that is up: "01" is both, "0-" only
      // the primary.
      self.Say(std::string("held ") + (en.pointerHeld(0) ? "0" : "-") +
               (en.pointerHeld(1) ? "1" : "-"));
    };
  });
  Frames(1);
  Journal().clear();
  const Vec2 a = Centre(*Find("A")), b = Centre(*Find("B"));
  runtime_.Press(a.x, a.y, 0);
  runtime_.Press(b.x, b.y, 1);
  Frames(1);
  // B gets Up but no Tap, since the release is not over B; A gets nothing, although the pointer is
  // above it, and its own press by pointer 0 stays open until frame 4.
  runtime_.Release(a.x, a.y, 1);  // over A, but this pointer pressed B
  Frames(1);
  const Vec2 primaryAfterSecond = eng().pointerPosition();
  runtime_.Release(a.x, a.y, 0);
  Frames(1);
  // The second pointer pressed alone gives "held -1" and no "primary pressed" line.
  runtime_.Press(b.x, b.y, 1);
  Frames(1);

  // Within a frame the pointer lines come before the watcher's, so pointer events reach the
  // scripts ahead of Update.
  EXPECT_EQ(Journal(), (Log{
                           "f2 a.Down",
                           "f2 b.Down",
                           "f2 watch.primary pressed",
                           "f2 watch.held 01",
                           "f3 b.Up",
                           "f3 watch.held 0-",
                           "f4 a.Up",
                           "f4 a.Tap",
                           "f4 watch.held --",
                           "f5 b.Down",
                           "f5 watch.held -1",
                       }));
  EXPECT_EQ(primaryAfterSecond.x, a.x);
}

// --- Trigger contacts ---------------------------------------------------------------------------

class EngineTrigger : public EngineFixture {
 protected:
  // A at the centre, B far to the right (under Holder); both 50 wide.
  void OpenBodies() {
    // Both bodies are 50 wide, so they overlap once their centres are less than 50 apart: 300 is
    // apart, while 40, 30 and 45 overlap. Holder gives B a parent that can be hidden separately.
    Open([](engine::Engine& e, SceneObject& root) {
      SceneObject& a = Make(e, root, "A", {0, 0, 0}, {50, 50});
      a.trigger.emplace();
      AddProbe(a, "a");
      SceneObject& holder = Make(e, root, "Holder");
      SceneObject& b = Make(e, holder, "B", {300, 0, 0}, {50, 50});
      b.trigger.emplace();
      AddProbe(b, "b");
    });
  }
  // Where B is from the next frame on.
  void PlaceB(float x) { Find("Holder/B")->localPosition.x = x; }
  // Finishes the frame before the given one, so a change made next is first seen by that frame.
  void AtFrame(int64_t frame) { RunTo(frame - 1); }
};

// The pair begins to overlap in frame 3, moves closer in frame 6 without a new call, parts in
// frame 7 and meets again in frame 9. The ")" ending picks the Enter lines and leaves out the
// Start lines.
TEST_F(EngineTrigger, BeginFiresOncePerContactOnBothSides) {
  OpenBodies();
  AtFrame(3);
  PlaceB(40);  // overlapping
  AtFrame(6);
  PlaceB(30);  // still overlapping
  AtFrame(7);
  PlaceB(300);  // apart
  AtFrame(9);
  PlaceB(45);  // touching again
  RunTo(12);
  EXPECT_EQ(Only(")"), (Log{"f3 a.Enter(B)", "f3 b.Enter(A)", "f9 a.Enter(B)", "f9 b.Enter(A)"}));
}

struct HiddenBodyCase {
  const char* what;
  const char* hide;  // path of the object hidden while B moves into A
};

class EngineTriggerHidden : public EngineTrigger,
                            public ::testing::WithParamInterface<HiddenBodyCase> {};

// B is moved into A while one side is hidden, and frames 3 to 7 must stay silent for both,
// including the body that is still visible.
TEST_P(EngineTriggerHidden, HiddenBodiesAreNotTold) {
  OpenBodies();
  AtFrame(3);
  // Hidden before B is moved; the other way round would not matter to the engine until frame 3,
  // but this order keeps the overlap entirely behind the hiding.
  Find(GetParam().hide)->SetActive(false);
  PlaceB(40);
  AtFrame(8);
  Find(GetParam().hide)->SetActive(true);  // shown while overlapping: the contact begins now
  RunTo(12);
  EXPECT_EQ(Only(")"), (Log{"f8 a.Enter(B)", "f8 b.Enter(A)"})) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Engine, EngineTriggerHidden,
                         ::testing::Values(HiddenBodyCase{"the body itself", "Holder/B"},
                                           HiddenBodyCase{"its parent", "Holder"},
                                           HiddenBodyCase{"the other body", "A"}));

// A script that destroys the other body in its callback: the destroyed one is told nothing, and
// nothing touches it afterwards.
TEST_F(EngineTrigger, DestroyingTheOtherBodyInTheCallbackIsSafe) {
  OpenBodies();
  // Replaces the probe's reaction after Open. A is told before B, as in the tests above, so B is
  // already destroyed when its own turn would come.
  Find("A")->GetScript<Probe>()->onEnter = [](Probe& self, SceneObject& other) {
    self.engine().Destroy(other);
  };
  // A handle rather than a pointer, because it is tested after B's memory is gone.
  const engine::ObjRef b = Find("Holder/B")->ref();
  AtFrame(3);
  PlaceB(40);
  // Frames 4 to 6 run with B gone, giving leftover contact records a chance to be used.
  RunTo(6);
  EXPECT_EQ(Only(")"), (Log{"f3 a.Enter(B)"}));
  EXPECT_FALSE(b);
  EXPECT_EQ(Find("Holder/B"), nullptr);
}

}  // namespace
}  // namespace enginetest
