// Timed and every-frame routines: when they act, in which order, and when they never act.
#include "engine_test_support.h"

namespace enginetest {
namespace {

using engine::SceneObject;

// --- When a timed routine acts ------------------------------------------------------------------

struct WaitCase {
  // At 60 frames to the second, the wait times 60 gives the frames to pass: 0.1 gives 6 and 2.5
  // gives 150.
  float seconds;
  int framesLater;  // after the frame that started it
};

class EngineRoutineWait : public EngineFixture, public ::testing::WithParamInterface<WaitCase> {};

// Starts one routine in frame 5 and expects one line from it. A wait of 0.5 must act in frame 35,
// neither earlier nor a second time.
TEST_P(EngineRoutineWait, ActsOnceInTheFrameItsWaitEnds) {
  const WaitCase c = GetParam();
  constexpr int kStartFrame = 5;
  Open([c](engine::Engine& e, SceneObject& root) {
    Probe& p = AddProbe(Make(e, root, "Waiter"), "waiter");
    p.onUpdate = [c](Probe& self) {
      // Update runs in every frame, so without this test a new routine would be started each time.
      if (self.engine().frame() == kStartFrame)
        self.StartRoutine(c.seconds, [&self] { self.Say("acts"); });
    };
  });
  // Thirty frames beyond the due one would reveal a routine that acts again.
  RunTo(kStartFrame + c.framesLater + 30);
  EXPECT_EQ(Journal(), (Log{"f1 waiter.Start",
                            "f" + std::to_string(kStartFrame + c.framesLater) + " waiter.acts"}));
}

// 0 and 1/60 give the same result, the next frame: one frame is the shortest wait there is.
INSTANTIATE_TEST_SUITE_P(Engine, EngineRoutineWait,
                         ::testing::Values(WaitCase{0.0f, 1}, WaitCase{1.0f / 60, 1},
                                           WaitCase{0.1f, 6}, WaitCase{0.5f, 30},
                                           WaitCase{1.0f, 60}, WaitCase{2.5f, 150}));

// A wait of 0 never acts in the frame that started it, wherever in the frame it was started.
struct StartPointCase {
  const char* where;
  // Takes the action to run and decides which of the probe's callbacks runs it, so the test body
  // stays the same for every starting point.
  std::function<void(Probe&, std::function<void()>)> hook;  // installs `go` on one of the hooks
  int64_t startFrame;
};

class EngineRoutineZeroWait : public EngineFixture,
                              public ::testing::WithParamInterface<StartPointCase> {};

// The action logs "start", then starts a routine with no wait that logs "acts". The two lines must
// be exactly one frame apart, whichever part of the frame the start happened in.
TEST_P(EngineRoutineZeroWait, ActsInTheNextFrame) {
  const StartPointCase& c = GetParam();
  Open([&c](engine::Engine& e, SceneObject& root) {
    Probe& p = AddProbe(Make(e, root, "Starter", {}, {100, 100}, true), "starter");
    // Holds the probe by reference, which works because the object stays in the tree for the whole
    // test.
    c.hook(p, [&p] {
      p.Say("start");
      p.StartRoutine(0, [&p] { p.Say("acts"); });
    });
  });
  RunTo(2);
  const engine::Vec2 at = Centre(*Find("Starter"));
  // Sent in every case, seen by frame 3, though only the pointer case reacts by starting
  // something.
  runtime_.Press(at.x, at.y);
  RunTo(6);

  Log mine;
  // The comparison is case-sensitive, so "starter.start" from the action is kept and the probe's
  // own "starter.Start" is dropped, along with other lines such as those from the press.
  for (const std::string& line : Journal())
    if (line.ends_with(".start") || line.ends_with(".acts")) mine.push_back(line);
  EXPECT_EQ(mine, (Log{"f" + std::to_string(c.startFrame) + " starter.start",
                       "f" + std::to_string(c.startFrame + 1) + " starter.acts"}))
      << c.where;
}

INSTANTIATE_TEST_SUITE_P(Engine, EngineRoutineZeroWait,
                         ::testing::Values(StartPointCase{"Start",
                                                          [](Probe& p, std::function<void()> go) {
                                                            // The action is copied into the hook, because the
                                                            // hook runs long after this function has returned.
                                                            p.onStart = [go](Probe&) { go(); };
                                                          },
                                                          1},
                                           StartPointCase{"Update",
                                                          [](Probe& p, std::function<void()> go) {
                                                            p.onUpdate = [go](Probe& self) {
                                                              if (self.engine().frame() == 3) go();
                                                            };
                                                          },
                                                          3},
                                           StartPointCase{"pointer press",
                                                          [](Probe& p, std::function<void()> go) {
                                                            p.onDown = [go](Probe&) { go(); };
                                                          },
                                                          3},
                                           StartPointCase{"an earlier routine's action",
                                                          [](Probe& p, std::function<void()> go) {
                                                            // The first routine is started in frame 2 and acts
                                                            // in frame 3. The one it starts there has no wait,
                                                            // yet must not be picked up while the routines of
                                                            // frame 3 are still being run.
                                                            p.onUpdate = [go](Probe& self) {
                                                              if (self.engine().frame() == 2)
                                                                self.StartRoutine(0, go);
                                                            };
                                                          },
                                                          3},
                                           StartPointCase{"an every-frame step",
                                                          [](Probe& p, std::function<void()> go) {
                                                            p.onUpdate = [go](Probe& self) {
                                                              // The step runs at once in frame 2 and returns false
                                                              // to be called again. In frame 3 it runs the action
                                                              // and returns true, which ends it.
                                                              if (self.engine().frame() == 2)
                                                                self.StartEveryFrame([go, &self] {
                                                                  if (self.engine().frame() < 3)
                                                                    return false;
                                                                  go();
                                                                  return true;
                                                                });
                                                            };
                                                          },
                                                          3}));

class EngineRoutine : public EngineFixture {};

// --- Order ------------------------------------------------------------------------------------

// Routines due in the same frame act in the order they were started, not in tree order.
TEST_F(EngineRoutine, EqualDueTimesActInStartOrder) {
  // Three routines fall due in frame 3: L1 started in frame 1 with two frames to wait, E2 in frame
  // 2 with one, and L2 in frame 2 with none. Tree order would put E2 first, but L1 was started
  // earlier and leads.
  Open([](engine::Engine& e, SceneObject& root) {
    Probe& early = AddProbe(Make(e, root, "Early"), "early");
    Probe& late = AddProbe(Make(e, root, "Late"), "late");
    early.onUpdate = [](Probe& self) {
      if (self.engine().frame() == 2) self.StartRoutine(1.0f / 60, [&self] { self.Say("E2"); });
    };
    late.onUpdate = [](Probe& self) {
      if (self.engine().frame() == 1) self.StartRoutine(2.0f / 60, [&self] { self.Say("L1"); });
      if (self.engine().frame() == 2) self.StartRoutine(0, [&self] { self.Say("L2"); });
    };
  });
  Frames(5);
  EXPECT_EQ(Journal(),
            (Log{"f1 early.Start", "f1 late.Start", "f3 late.L1", "f3 early.E2", "f3 late.L2"}));
}

// Actions start further routines; each waits for a later frame. An every-frame routine runs its
// first step at once and stops when it returns true.
TEST_F(EngineRoutine, ActionsStartFurtherRoutines) {
  // Frame by frame: "first" acts in 2, starts "second" for 3, which starts "third" 60 frames on,
  // in 63. The stepping routine begins inside "first", so its three steps fall in frames 2, 3 and
  // 4.
  Open([](engine::Engine& e, SceneObject& root) {
    Probe& p = AddProbe(Make(e, root, "Chain"), "chain");
    p.onStart = [](Probe& self) {
      self.StartRoutine(0, [&self] {
        self.Say("first");
        self.StartRoutine(0, [&self] {
          self.Say("second");
          self.StartRoutine(1.0f, [&self] { self.Say("third"); });
        });
        int steps = 0;
        // The counter is copied into the lambda, and mutable lets the copy change. The local
        // variable is gone when later steps run, so a reference to it would dangle.
        self.StartEveryFrame([&self, steps]() mutable {
          self.Say("step" + std::to_string(++steps));
          return steps == 3;
        });
      });
      // Returning true from the first step ends the routine before it ever waits for a frame.
      self.StartEveryFrame([&self] {
        self.Say("done at once");
        return true;
      });
    };
  });
  // Goes past frame 63, so that "third" is included and nothing should be left pending.
  Frames(80);
  EXPECT_EQ(Journal(),
            (Log{"f1 chain.Start", "f1 chain.done at once", "f2 chain.first", "f2 chain.step1",
                 "f3 chain.second", "f3 chain.step2", "f4 chain.step3", "f63 chain.third"}));
  EXPECT_EQ(eng().pendingRoutines(), 0u);
}

// --- Cancellation -----------------------------------------------------------------------------

struct CancelCase {
  const char* what;
  // Done between frames 9 and 10, after both routines started in frame 2.
  std::function<void(engine::Engine&, SceneObject& outer, SceneObject& holder)> act;
  // Whether both routines are expected to end at frame 9, or to run to their natural end.
  bool cancels;
  // Set where the holder no longer exists afterwards, so the second half of the test, which shows
  // it again, is left out.
  bool destroys;
};

class EngineRoutineCancel : public EngineFixture,
                            public ::testing::WithParamInterface<CancelCase> {};

// Runs a timed routine and an every-frame one on the same object, then changes the object or its
// parent between frames. Left alone, ticks run from frame 2 to 12 and the timed one acts in 32,
// which is 2 plus 30.
TEST_P(EngineRoutineCancel, EndsForGoodWhenItsObjectStopsBeingActive) {
  const CancelCase& c = GetParam();
  Open([](engine::Engine& e, SceneObject& root) {
    SceneObject& outer = Make(e, root, "Outer");
    Probe& p = AddProbe(Make(e, outer, "Holder"), "holder");
    p.onUpdate = [](Probe& self) {
      if (self.engine().frame() != 2) return;
      self.StartRoutine(0.5f, [&self] { self.Say("timed"); });
      self.StartEveryFrame([&self] {
        self.Say("tick");
        // The step logs before it returns, so frame 12 still has its tick and is the last.
        return self.engine().frame() >= 12;
      });
    };
  });
  RunTo(9);
  c.act(eng(), *Find("Outer"), *Find("Outer/Holder"));
  // Well past frame 32, so a timed routine that was only delayed, not cancelled, would be seen.
  RunTo(40);

  Log expected{"f1 holder.Start"};
  // A cancelled routine has had its step in frame 9 already, since the change comes after that
  // frame.
  const int lastTick = c.cancels ? 9 : 12;
  for (int f = 2; f <= lastTick; ++f) expected.push_back("f" + std::to_string(f) + " holder.tick");
  if (!c.cancels) expected.push_back("f32 holder.timed");
  EXPECT_EQ(Journal(), expected) << c.what;

  if (c.destroys) return;
  // Shown again, the object's script can start new routines; the old ones stay gone.
  SceneObject* outer = Find("Outer");
  SceneObject* holder = Find("Outer/Holder");
  // Both are switched on whichever of them the case had hidden, because a script below a hidden
  // parent is not active either.
  outer->SetActive(true);
  holder->SetActive(true);
  Journal().clear();
  Probe* p = holder->GetScript<Probe>();
  // Started after frame 40 has finished, so a wait of 0 ends in frame 41.
  p->StartRoutine(0, [p] { p->Say("fresh"); });
  RunTo(80);
  EXPECT_EQ(Journal(), (Log{"f41 holder.fresh"})) << c.what;
}

// In the two "shown again" cases the object is active both before and after the gap. Looking at
// its state when the next frame runs would find nothing changed, so the hiding itself has to end
// the routines.
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineRoutineCancel,
    ::testing::Values(
        CancelCase{"left alone", [](engine::Engine&, SceneObject&, SceneObject&) {}, false, false},
        CancelCase{"object hidden",
                   [](engine::Engine&, SceneObject&, SceneObject& h) { h.SetActive(false); }, true,
                   false},
        CancelCase{"parent hidden",
                   [](engine::Engine&, SceneObject& o, SceneObject&) { o.SetActive(false); }, true,
                   false},
        CancelCase{"object hidden and shown again before the next frame",
                   [](engine::Engine&, SceneObject&, SceneObject& h) {
                     h.SetActive(false);
                     h.SetActive(true);
                   },
                   true, false},
        CancelCase{"parent hidden and shown again before the next frame",
                   [](engine::Engine&, SceneObject& o, SceneObject&) {
                     o.SetActive(false);
                     o.SetActive(true);
                   },
                   true, false},
        CancelCase{"object destroyed",
                   [](engine::Engine& e, SceneObject&, SceneObject& h) { e.Destroy(h); }, true,
                   true},
        CancelCase{"parent destroyed",
                   [](engine::Engine& e, SceneObject& o, SceneObject&) { e.Destroy(o); }, true,
                   true}));

// Hidden and shown again inside one frame by another script, between the routine's start and its
// due frame: it does not act.
TEST_F(EngineRoutine, HiddenAndShownWithinAFrameDoesNotAct) {
  // The routine starts in frame 1 with three frames to wait and would act in frame 4. Blinker
  // hides and shows its object in frame 2, and ten frames pass without an "acts" line.
  Open([](engine::Engine& e, SceneObject& root) {
    Probe& holder = AddProbe(Make(e, root, "Holder"), "holder");
    holder.onUpdate = [](Probe& self) {
      if (self.engine().frame() == 1) self.StartRoutine(3.0f / 60, [&self] { self.Say("acts"); });
    };
    Probe& blinker = AddProbe(Make(e, root, "Blinker"), "blinker");
    blinker.onUpdate = [](Probe& self) {
      if (self.engine().frame() != 2) return;
      SceneObject* h = self.engine().Find("Holder");
      h->SetActive(false);
      h->SetActive(true);
    };
  });
  Frames(10);
  EXPECT_EQ(Journal(), (Log{"f1 holder.Start", "f1 blinker.Start"}));
}

// A routine never runs once its script is gone: under AddressSanitizer a run would touch freed
// memory. One dies with its object in the frame it started, one when an earlier action in the
// same frame destroys its object.
class Keeper : public engine::Script {
 public:
  // Keeps its elements on the heap and belongs to the script, so adding to it from a routine that
  // outlived the script would touch freed memory.
  std::vector<int> seen{0};
  std::string name;

  // Both lambdas hold a plain pointer to the script and rely on the engine to drop them with it.
  // The every-frame one takes its first step inside this call, and it never ends by itself because
  // it returns false.
  void Arm(float seconds) {
    StartRoutine(seconds, [this] {
      seen.push_back(1);
      Note(engine(), name + ".timed");
    });
    StartEveryFrame([this] {
      seen.push_back(2);
      Note(engine(), name + ".step");
      return false;
    });
  }
  void Kill(const std::string& path) {
    // The path is copied into the lambda, as the caller's string may be gone a frame later.
    StartRoutine(1.0f / 60, [this, path] {
      Note(engine(), name + ".kills " + path);
      engine().Destroy(*engine().Find(path));
    });
  }
};

TEST_F(EngineRoutine, NeverOutlivesItsScript) {
  Open([](engine::Engine& e, SceneObject& root) {
    for (const char* n : {"Killer", "A", "B"}) {
      auto& k = static_cast<Keeper&>(Make(e, root, n).AddScript(std::make_unique<Keeper>()));
      k.name = n;
    }
  });
  Keeper* killer = Find("Killer")->GetScript<Keeper>();
  Keeper* a = Find("A")->GetScript<Keeper>();
  Keeper* b = Find("B")->GetScript<Keeper>();
  // The order of these calls matters: the kill and B's timed routine are due in the same frame,
  // and the one started first acts first.
  killer->Kill("B");  // started first, acts first in frame 1
  b->Arm(1.0f / 60);  // due in frame 1 too, after the kill
  a->Arm(0);
  // A had its first step inside Arm, in frame 0, and must log nothing more, though its routine was
  // due in frame 1.
  eng().Destroy(*Find("A"));  // gone before any of its routines could act
  Frames(5);
  // The f0 lines are the immediate first steps. In frame 1 the kill comes first, and neither B's
  // timed routine nor its next step follows.
  EXPECT_EQ(Journal(), (Log{"f0 B.step", "f0 A.step", "f1 Killer.kills B"}));
  EXPECT_EQ(eng().pendingRoutines(), 0u);
}

// A handle names its routine: stopping it ends that routine without acting and leaves the others;
// stopping one that already acted does nothing.
TEST_F(EngineFixture, AStoppedRoutineNeverActs) {
  Open([](engine::Engine& e, SceneObject& root) {
    Probe& p = AddProbe(Make(e, root, "Waiter"), "waiter");
    // Due frames, counted from 1: first in 7, the stopper in 13, third in 19, second in 31. When
    // the stopper runs, first has already acted and second is still waiting, so both kinds of stop
    // are tried at once.
    p.onStart = [](Probe& self) {
      const engine::RoutineHandle first = self.StartRoutine(0.1f, [&self] { self.Say("first"); });
      const engine::RoutineHandle second = self.StartRoutine(0.5f, [&self] { self.Say("second"); });
      // The handles are copied into the lambda, since they are locals of onStart and gone by frame
      // 13.
      self.StartRoutine(0.2f, [&self, first, second] {
        self.StopRoutine(first);
        self.StopRoutine(second);
        self.Say("stopped");
      });
      self.StartRoutine(0.3f, [&self] { self.Say("third"); });
    };
  });
  // Goes past frame 31, where "second" would have acted had it not been stopped.
  RunTo(60);
  EXPECT_EQ(Journal(),
            (Log{"f1 waiter.Start", "f7 waiter.first", "f13 waiter.stopped", "f19 waiter.third"}));
  EXPECT_EQ(eng().pendingRoutines(), 0u);
}

}  // namespace
}  // namespace enginetest
