// Objects: weak handles after a destroy, tag look-up, duplicates and sibling order.
#include "engine_test_support.h"

namespace enginetest {
namespace {

using engine::ObjRef;
using engine::SceneObject;

// Builds small trees, changes them by destroying, hiding, duplicating or reordering, and checks
// what the engine then reports through handles, look-ups and child lists. Names and Paths turn
// objects into strings, so a whole order can be compared at once. A destroyed object reads as none
// straight away but keeps its memory until the frame ends, so many tests turn on whether a frame
// runs between two steps. The duplicate tests share a card whose script refers to itself, to its
// children and to an object outside it, which shows what is rewired in a copy and what is kept.
std::vector<std::string> Names(const SceneObject& parent) {
  std::vector<std::string> names;
  for (auto& c : parent.children()) names.push_back(c->name());
  return names;
}

// Calls Path on each pointer without a check, so the list must hold live objects.
std::vector<std::string> Paths(const std::vector<SceneObject*>& objects) {
  std::vector<std::string> paths;
  for (SceneObject* o : objects) paths.push_back(o->Path());
  return paths;
}

// --- Weak handles -----------------------------------------------------------------------------

class EngineHandles : public EngineFixture {};

// Destroyed in frame 2 by a script early in the tree: handles to the object and its child read
// none at once for everyone, its scripts get no more Update and its routines never act, and the
// memory goes at the end of that frame.
TEST_F(EngineHandles, ReadNoneAtOnceAndMemoryGoesAtEndOfFrame) {
  // Position in the tree sets the order of Update: Killer runs before P and C, Watcher after them.
  // The destroy in frame 2 therefore comes before P and C would update, and Watcher looks at the
  // result in the same frame.
  Open([](engine::Engine& e, SceneObject& root) {
    Probe& killer = AddProbe(Make(e, root, "Killer"), "killer");
    SceneObject& p = Make(e, root, "P");
    Probe& pp = AddProbe(p, "p");
    pp.logUpdate = true;
    // Started in frame 1 with no wait, so due in frame 2, the frame in which P is destroyed. The
    // expected journal has no "p.routine" line.
    pp.onStart = [](Probe& self) { self.StartRoutine(0, [&self] { self.Say("routine"); }); };
    Probe& c = AddProbe(Make(e, p, "C"), "c");
    c.logUpdate = true;
    // Makes the freeing of C visible as "~c"; P is not asked to log its own.
    c.logDestroy = true;
    Probe& watcher = AddProbe(Make(e, root, "Watcher"), "watcher");

    auto report = [](Probe& self) {
      engine::Engine& en = self.engine();
      // The lambda is copied into two probes, but its static locals exist once, so Killer and
      // Watcher test the very same handles. They are filled in frame 1, while P and C are alive,
      // and never looked up again.
      static ObjRef pRef, cRef;
      if (en.frame() == 1) {
        pRef = en.Find("P")->ref();
        cRef = en.Find("P/C")->ref();
      }
      if (en.frame() == 2)
        self.Say(std::string("sees P ") + (pRef ? "live" : "none") + ", C " +
                 (cRef ? "live" : "none") + ", Find " + (en.Find("P") ? "hit" : "miss"));
    };
    // Reports on both sides of the destroy, within one Update, to show that the handles change at
    // the call and not at the end of the frame.
    killer.onUpdate = [report](Probe& self) {
      report(self);
      if (self.engine().frame() == 2) self.engine().Destroy(*self.engine().Find("P"));
      report(self);
    };
    watcher.onUpdate = report;
  });
  Frames(3);
  // "~c" comes after Watcher's frame 2 line, so the memory outlasted the updates of that frame.
  // The absence of further p or c Update lines shows that their scripts stopped at once.
  EXPECT_EQ(Journal(), (Log{
                           "f1 killer.Start",
                           "f1 p.Start",
                           "f1 c.Start",
                           "f1 watcher.Start",
                           "f1 p.Update",
                           "f1 c.Update",
                           "f2 killer.sees P live, C live, Find hit",
                           "f2 killer.sees P none, C none, Find miss",
                           "f2 watcher.sees P none, C none, Find miss",
                           "~c",
                       }));
}

// Dereferencing a reference that reads none stops the program with a message, in every build,
// rather than reading freed memory.
TEST_F(EngineHandles, DereferencingNoneStopsWithAMessage) {
  Open([](engine::Engine& e, SceneObject& root) { Make(e, root, "Gone"); });
  // The handle is taken before the destroy, since afterwards the object can no longer be found by
  // path.
  const ObjRef gone = Find("Gone")->ref();
  eng().Destroy(*Find("Gone"));
  // EXPECT_DEATH runs the statement in a child process and matches its error output, so the test
  // itself carries on to the next line, which tries a handle that never named anything.
  EXPECT_DEATH((void)*gone, "none or destroyed");
  EXPECT_DEATH((void)*ObjRef(), "none or destroyed");
}

struct ReuseCase {
  const char* what;
  // True creates the new object while the old one still waits to be freed; false lets a frame free
  // it first.
  bool reuseInSameFrame;
};

class EngineHandleReuse : public EngineFixture, public ::testing::WithParamInterface<ReuseCase> {};

// A new object may take the destroyed one's slot; the old handle stays none, and freeing the old
// object at the end of the frame leaves the new one alone.
TEST_P(EngineHandleReuse, SlotReuseDoesNotReviveAnOldHandle) {
  // Frees a slot, fills it again and checks that the slot's index alone is not enough to bring the
  // old handle back.
  Open([](engine::Engine& e, SceneObject& root) { Make(e, root, "Old"); });
  SceneObject* old = Find("Old");
  const ObjRef oldRef = old->ref();
  eng().Destroy(*old);
  if (!GetParam().reuseInSameFrame) Frames(1);
  SceneObject& fresh = eng().CreateObject("Fresh", eng().root());
  const ObjRef freshRef = fresh.ref();
  // In the same-frame case the old object is freed at the end of the first of these frames, with
  // Fresh already in its slot.
  Frames(2);

  // The checks below would prove nothing if Fresh had been given another slot, so the test stops
  // here in that case.
  ASSERT_EQ(freshRef.id().index, oldRef.id().index) << "the slot was not reused";
  EXPECT_FALSE(oldRef);
  EXPECT_EQ(oldRef.get(), nullptr);
  // Both handles carry the same index, yet must compare unequal.
  EXPECT_FALSE(oldRef == freshRef);
  EXPECT_EQ(freshRef.get(), Find("Fresh"));
  EXPECT_NE(freshRef.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engine, EngineHandleReuse,
                         ::testing::Values(ReuseCase{"same frame", true},
                                           ReuseCase{"next frame", false}));

// --- Tags -------------------------------------------------------------------------------------

struct TagCase {
  const char* what;
  // Runs after Gone has been destroyed and before the look-up, with no frame in between, so
  // showing and hiding must take effect on look-ups at once.
  std::function<void(engine::Engine&)> prepare;
  const char* tag;
  std::string first;  // empty: none
  std::vector<std::string> all;
};

class EngineTags : public EngineFixture, public ::testing::WithParamInterface<TagCase> {};

// The tree holds "Star" in five places: below a hidden parent, below Box, on Loose, on an object
// that is itself hidden, and, spelled "star", on Lower. The single look-up must agree with the
// first entry of the full list.
TEST_P(EngineTags, FindActiveObjectsInTreeOrder) {
  const TagCase& c = GetParam();
  Open([](engine::Engine& e, SceneObject& root) {
    SceneObject& hidden = Make(e, root, "Hidden");
    hidden.SetActive(false);
    Make(e, hidden, "Inside").set_tag("Star");
    SceneObject& box = Make(e, root, "Box");  // made before Loose, filled after it
    Make(e, root, "Loose").set_tag("Star");
    Make(e, box, "Deep").set_tag("Star");
    SceneObject& off = Make(e, root, "Off");
    off.set_tag("Star");
    off.SetActive(false);
    Make(e, root, "Lower").set_tag("star");
    Make(e, root, "Gone").set_tag("Ghost");
  });
  eng().Destroy(*Find("Gone"));  // still in the tree until the end of the frame
  c.prepare(eng());

  SceneObject* first = eng().FindWithTag(c.tag);
  EXPECT_EQ(first ? first->Path() : "", c.first) << c.what;
  EXPECT_EQ(Paths(eng().FindAllWithTag(c.tag)), c.all) << c.what;
}

// Results follow the tree from the top down, children before the next sibling. With Hidden shown,
// Inside comes first because its parent is the first child; with Off shown, it comes last because
// it sits after Loose.
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineTags,
    ::testing::Values(
        TagCase{"first in tree order, not in order made",
                [](engine::Engine&) {},
                "Star",
                "Box/Deep",
                {"Box/Deep", "Loose"}},
        TagCase{"case-sensitive", [](engine::Engine&) {}, "star", "Lower", {"Lower"}},
        TagCase{"exact, not a prefix", [](engine::Engine&) {}, "Sta", "", {}},
        TagCase{"destroyed objects are not found", [](engine::Engine&) {}, "Ghost", "", {}},
        TagCase{"a shown subtree is searched",
                [](engine::Engine& e) { e.Find("Hidden")->SetActive(true); },
                "Star",
                "Hidden/Inside",
                {"Hidden/Inside", "Box/Deep", "Loose"}},
        TagCase{"hiding a parent hides its tagged child",
                [](engine::Engine& e) { e.Find("Box")->SetActive(false); },
                "Star",
                "Loose",
                {"Loose"}},
        TagCase{"a tagged object shown again",
                [](engine::Engine& e) { e.Find("Off")->SetActive(true); },
                "Star",
                "Box/Deep",
                {"Box/Deep", "Loose", "Off"}}));

// --- Duplicate --------------------------------------------------------------------------------

class CardScript : public engine::Script {
 public:
  // One handle for each relation a copy has to deal with: the card itself, a child inside it, and
  // an object elsewhere in the scene.
  ObjRef self, face, table;
  std::vector<ObjRef> parts;
  const engine::Sprite* picture = nullptr;
  int unbound = 0;  // not declared to the binder: a fresh instance starts without it

  // Names the fields that a duplicate carries over. A field left out keeps its initial value in
  // the copy, which the test checks with unbound.
  void Bind(engine::Binder& b) override {
    b.Field("self", self);
    b.Field("face", face);
    b.Field("table", table);
    b.Field("parts", parts);
    b.Field("picture", picture);
    b.Handler("Tapped", &CardScript::Tapped);
  }
  void Start() override { Note(engine(), "start " + gameObject().Path()); }
  // The argument may be null, and the log then says "nothing".
  void Tapped(SceneObject* argument) {
    Note(engine(), "tapped " + gameObject().Path() + " with " +
                       (argument ? argument->Path() : std::string("nothing")));
  }
};

class EngineDuplicate : public EngineFixture {
 protected:
  void SetUp() override {
    // The base must be set up first, because the lines below use its assets and open a scene in
    // it.
    EngineFixture::SetUp();
    // Registered before Open, whose setup creates the script by this name.
    registry_.Add<CardScript>("CardScript");
    picture_ = &assets_.AddSprite({"card", 10, 10, {}, {}});
    Open([this](engine::Engine& e, SceneObject& root) {
      // Table lies outside the card, so a copied script must go on pointing to this same object.
      SceneObject& table = Make(e, root, "Table", {-600, 0, 0});
      SceneObject& hand = Make(e, root, "Hand", {500, 0, 0}, {600, 400});
      for (const char* n : {"C0", "C1", "C2", "C3"}) Make(e, hand, n);

      SceneObject& card = Make(e, root, "Card", {30, 40, 0}, {100, 150}, true);
      // Set on Card and Badge but not on Face, although all three catch the pointer in the
      // original. Face is the one whose copy must stop catching.
      card.image->copiesCatchPointer = true;
      card.image->sprite = picture_;
      // At (-40, -60) and 10 wide, Face lies wholly inside the 100 by 150 card, so a press that
      // passes through its copy lands on the card.
      SceneObject& face = Make(e, card, "Face", {-40, -60, 0}, {10, 10}, true);
      SceneObject& badge = Make(e, card, "Badge", {40, 60, 0}, {10, 10}, true);
      badge.image->copiesCatchPointer = true;
      // Exists to be destroyed just before a copy is made.
      Make(e, card, "Scratch");

      // The cast relies on the registry having CardScript under that same name.
      auto& script = static_cast<CardScript&>(card.AddScript(registry_.Create("CardScript")));
      script.self = card.ref();
      script.face = face.ref();
      script.table = table.ref();
      script.parts = {face.ref(), badge.ref()};
      script.picture = picture_;
      // A value other than the initial 0, so a copied field and a fresh one can be told apart.
      script.unbound = 7;
      card.button.emplace();
      // The handler's argument is Face, a child of the card, so the copy's binding must be moved
      // to its own Face as well as to its own script.
      card.button->onTap = engine::TapBinding{
          card.ref(), 0,
          [](engine::Script& s, SceneObject* arg) { static_cast<CardScript&>(s).Tapped(arg); },
          face.ref(), "Card:Tapped"};
    });
  }

  // Press and release fall in one frame, which is enough for a tap. It runs exactly one frame, so
  // two calls in a row log in consecutive frames.
  void TapAt(engine::Vec2 at) {
    runtime_.Press(at.x, at.y);
    runtime_.Release(at.x, at.y);
    Frames(1);
  }

  engine::ScriptRegistry registry_;
  const engine::Sprite* picture_ = nullptr;
};

TEST_F(EngineDuplicate, CopiesTheSubtreeAsLastChildKeepingLocalPlacement) {
  Frames(1);
  SceneObject* original = Find("Card");
  // No frame runs before the copy is made, so Scratch is still waiting to be removed when
  // Duplicate goes through the children.
  eng().Destroy(*Find("Card/Scratch"));  // destroyed children are not copied
  SceneObject& copy = eng().Duplicate(*original, *Find("Hand"));

  EXPECT_EQ(Names(*Find("Hand")), (std::vector<std::string>{"C0", "C1", "C2", "C3", "Card"}));
  EXPECT_EQ(copy.parent(), Find("Hand"));
  EXPECT_EQ(copy.Path(), "Hand/Card");
  EXPECT_EQ(Names(copy), (std::vector<std::string>{"Face", "Badge"}));
  // The local offset stays (30, 40) although Hand sits at x 500, so the copy appears elsewhere on
  // the screen than the original.
  EXPECT_EQ((std::vector<float>{copy.localPosition.x, copy.localPosition.y,
                                copy.Child("Face")->localPosition.x,
                                copy.Child("Badge")->localPosition.y}),
            (std::vector<float>{30, 40, -40, 60}));
  ASSERT_TRUE(copy.image);
  EXPECT_EQ(copy.image->sprite, picture_);
  EXPECT_TRUE(copy.button && copy.button->onTap);
  EXPECT_NE(copy.ref().get(), original);
}

// Copies catch the pointer only where the scene data says copies do.
TEST_F(EngineDuplicate, CopiedImagesCatchThePointerOnlyWhenCopiesMay) {
  // The hit tests below find the copy without a frame having run since it was made.
  SceneObject& copy = eng().Duplicate(*Find("Card"), *Find("Hand"));
  EXPECT_EQ(
      (std::vector<bool>{copy.image->catchesPointer, copy.Child("Face")->image->catchesPointer,
                         copy.Child("Badge")->image->catchesPointer}),
      (std::vector<bool>{true, false, true}));
  // The original's images are untouched.
  EXPECT_TRUE(Find("Card/Face")->image->catchesPointer);

  const engine::Vec2 copyFace = Centre(*copy.Child("Face"));
  // Face's copy lies over this point but no longer catches, so the hit goes to its parent, the
  // copied card.
  EXPECT_EQ(eng().HitTest(copyFace.x, copyFace.y), &copy);
  const engine::Vec2 face = Centre(*Find("Card/Face"));
  EXPECT_EQ(eng().HitTest(face.x, face.y), Find("Card/Face"));
}

TEST_F(EngineDuplicate, ScriptsAreFreshInstancesWiredIntoTheCopy) {
  // Lets the original start in frame 1, so that a Start line in frame 2 can come only from the
  // copy.
  Frames(1);
  SceneObject& copy = eng().Duplicate(*Find("Card"), *Find("Hand"));
  CardScript* original = Find("Card")->GetScript<CardScript>();
  ASSERT_EQ(copy.scripts().size(), 1u);
  // Yields null if the copy was given a script of another type, which the next line turns into a
  // clear failure.
  auto* made = dynamic_cast<CardScript*>(copy.scripts()[0].get());
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, original);
  EXPECT_EQ(made->className(), "CardScript");
  EXPECT_EQ(&made->gameObject(), &copy);
  EXPECT_EQ(made->self.get(), &copy);
  EXPECT_EQ(made->face.get(), copy.Child("Face"));
  EXPECT_EQ(made->table.get(), Find("Table"));  // outside the copy: the same object
  // Handles kept in a list are moved into the copy one by one, in the same order as before.
  EXPECT_EQ(Paths({made->parts[0].get(), made->parts[1].get()}),
            (std::vector<std::string>{"Hand/Card/Face", "Hand/Card/Badge"}));
  EXPECT_EQ(made->picture, picture_);
  EXPECT_EQ(made->unbound, 0);
  // The original keeps its own wiring.
  EXPECT_EQ(original->face.get(), Find("Card/Face"));

  // The copy's script starts as a new instance; tapping the copy calls it, with the argument
  // moved into the copy too, and tapping the original still calls the original.
  Frames(1);
  // The two taps log in frames 3 and 4. Each names its own card and its own Face, so neither
  // binding was shared or overwritten.
  TapAt(Centre(copy));
  TapAt(Centre(*Find("Card")));
  EXPECT_EQ(Journal(),
            (Log{"f1 start Card", "f2 start Hand/Card", "f3 tapped Hand/Card with Hand/Card/Face",
                 "f4 tapped Card with Card/Face"}));
}

struct SiblingCase {
  int index;
  std::vector<std::string> order;
};

// Inherits the card scene, so every case starts with C0 to C3 in Hand and the copy as the fifth
// child.
class EngineSiblingIndex : public EngineDuplicate,
                           public ::testing::WithParamInterface<SiblingCase> {};

TEST_P(EngineSiblingIndex, MovesTheCopyAmongItsSiblings) {
  SceneObject& copy = eng().Duplicate(*Find("Card"), *Find("Hand"));
  // The index is the place the copy ends up in: 1 puts it right after C0, and 4 leaves it where it
  // was.
  copy.SetSiblingIndex(GetParam().index);
  EXPECT_EQ(Names(*Find("Hand")), GetParam().order);
  EXPECT_EQ(copy.Path(), "Hand/Card");
}

// Values outside the range are brought to the nearest end: -3 acts like 0 and 99 like 4.
INSTANTIATE_TEST_SUITE_P(Engine, EngineSiblingIndex,
                         ::testing::Values(SiblingCase{1, {"C0", "Card", "C1", "C2", "C3"}},
                                           SiblingCase{4, {"C0", "C1", "C2", "C3", "Card"}},
                                           SiblingCase{0, {"Card", "C0", "C1", "C2", "C3"}},
                                           SiblingCase{-3, {"Card", "C0", "C1", "C2", "C3"}},
                                           SiblingCase{99, {"C0", "C1", "C2", "C3", "Card"}}));

}  // namespace
}  // namespace enginetest
