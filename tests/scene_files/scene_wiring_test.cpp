// Scene data wires scripts to the right objects, sources and sprites; templates, imports and the
// layout rules build what the files say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_scripts.h"

namespace lhtest {
namespace {

using engine::Rect;

// Order and repeats are kept, so one == on the resulting lists checks both.
std::vector<SceneObject*> Objects(const std::vector<ObjRef>& refs) {
  std::vector<SceneObject*> out;
  for (const ObjRef& r : refs) out.push_back(r.get());
  return out;
}

// Returns void because the ASSERT macros need it. A failed one leaves only this helper, and the
// calling test still runs on. `scene` must be the name after `scene:` in the text.
void Open(Stage& stage, const char* text, const char* scene) {
  std::string error;
  ASSERT_TRUE(stage.files.AddScene(text, "fixture.yaml", &error)) << error;
  ASSERT_TRUE(stage.engine.OpenScene(scene, &error)) << error;
}

// Throws instead of returning null so that a wrong path stops the test with the path in the
// message. The reference belongs to the open scene, so look it up again after opening another.
SceneObject& Obj(Stage& stage, const std::string& path) {
  SceneObject* o = stage.engine.Find(path);
  if (!o) throw std::runtime_error("no object at " + path);
  return *o;
}

// WorldRect gives the top-left corner, so half the size is added to reach the centre. The
// rectangle is read once: press and release land on the same point even if a handler moves the
// object in between.
void TapAt(Stage& stage, const SceneObject& o) {
  const Rect r = o.WorldRect();
  stage.runtime.Press(r.x + r.w / 2, r.y + r.h / 2);
  stage.runtime.Frames(stage.engine, 1);
  stage.runtime.Release(r.x + r.w / 2, r.y + r.h / 2);
  stage.runtime.Frames(stage.engine, 1);
}

TEST(SceneFilesWiring, FieldsOfEveryKindResolveToWhatTheyName) {
  Stage stage;
  Open(stage, R"(scene: wiring
objects:
  - name: Shelf
    children:
      - name: Cup
        image: cup
      - name: Jar
        image: star
  - name: Radio
    audio:
      - {name: tune, clip: hum, loop: true}
      - {name: beep, clip: ding}
  - name: Brain
    audio: [{clip: ding}]
    scripts:
      - class: Kinds
        fields:
          one: Shelf/Jar
          many: [Shelf/Cup, self, Shelf]
          sound: "Radio#beep"
          picture: moon
          pictures: [sun, cup, sun]
      - class: Sounder
        fields: {sound: self}
      - class: Sounder
        fields: {sound: Radio}
      - Plain
)",
       "wiring");
  SceneObject& brain = Obj(stage, "Brain");
  // Stops here on a wrong count, because the indexes and unchecked casts below rely on the four
  // scripts standing in file order.
  ASSERT_EQ(brain.scripts().size(), 4u);
  auto& kinds = static_cast<Kinds&>(*brain.scripts()[0]);
  EXPECT_EQ(kinds.one.get(), &Obj(stage, "Shelf/Jar"));
  EXPECT_EQ(Objects(kinds.many),
            (std::vector<SceneObject*>{&Obj(stage, "Shelf/Cup"), &brain, &Obj(stage, "Shelf")}));
  // The part before `#` picks the object and the part after it the source, here Radio's second one
  // and not `tune`, its first.
  EXPECT_EQ(kinds.sound.object().get(), &Obj(stage, "Radio"));
  ASSERT_NE(kinds.sound.get(), nullptr);
  EXPECT_EQ(kinds.sound.get()->name, "beep");
  EXPECT_EQ(kinds.picture, stage.assets.FindSprite("moon"));
  // `sun` is listed twice and must come out twice, in the places the file gives it.
  EXPECT_EQ(kinds.pictures, (std::vector<const Sprite*>{stage.assets.FindSprite("sun"),
                                                        stage.assets.FindSprite("cup"),
                                                        stage.assets.FindSprite("sun")}));
  // Without '#name' an audio field takes the object's first source.
  auto& own = static_cast<Sounder&>(*brain.scripts()[1]);
  EXPECT_EQ(own.sound.object().get(), &brain);
  EXPECT_EQ(own.sound.index(), 0);
  auto& radio = static_cast<Sounder&>(*brain.scripts()[2]);
  ASSERT_NE(radio.sound.get(), nullptr);
  EXPECT_EQ(radio.sound.get()->name, "tune");
  EXPECT_EQ(brain.scripts()[3]->className(), "Plain");

  // A wired source plays its own clip.
  kinds.sound.Play();
  // The source is named `beep` but its clip is `ding`. Had the field fallen back to Radio's first
  // source, `hum` would be playing instead.
  EXPECT_TRUE(stage.runtime.IsClipPlaying("ding"));
  EXPECT_FALSE(stage.runtime.IsClipPlaying("hum"));
}

TEST(SceneFilesWiring, TapsCallTheNamedHandlerWithTheirArgument) {
  Stage stage;
  Open(stage, R"(scene: taps
back: "Brain:Press"
onOpen: ["Brain:Press", "Brain:Press"]
objects:
  - name: Brain
    scripts:
      - class: Holder
        fields: {target: self}
  - name: Picker
    pos: [300, 300]
    image: {sprite: cup, catch: true}
    button: {tap: "Brain:Pick", arg: Tray/Spoon}
  - name: Presser
    pos: [700, 300]
    image: {sprite: cup, catch: true}
    button: {tap: "self:Press"}
    scripts:
      - class: Holder
        fields: {target: Brain}
  - name: Tray
    children:
      - name: Spoon
)",
       "taps");
  auto& brain = *Obj(stage, "Brain").GetScript<Holder>();
  EXPECT_EQ(brain.presses, 0) << "onOpen runs in the first frame, not while building";
  stage.runtime.Frames(stage.engine, 1);
  // `onOpen` lists the same handler twice, and both entries run.
  EXPECT_EQ(brain.presses, 2);
  stage.runtime.Frames(stage.engine, 1);
  EXPECT_EQ(brain.presses, 2) << "onOpen runs once";

  TapAt(stage, Obj(stage, "Picker"));
  // `arg` is a path that is resolved to an object before the call. Pick stores that object's path,
  // and would store "(none)" for a null one.
  EXPECT_EQ(brain.picked, "Tray/Spoon");
  TapAt(stage, Obj(stage, "Presser"));
  // `self` is the object with the button, so Presser's own Holder counts the tap. Its `target`
  // field points at Brain but has no say in where the tap goes, hence Brain stays at 2.
  EXPECT_EQ(Obj(stage, "Presser").GetScript<Holder>()->presses, 1);
  EXPECT_EQ(brain.presses, 2);
  stage.engine.PressBack();
  // PressBack runs the scene's `back` handler within the call: no frame is stepped before the
  // count goes from 2 to 3.
  EXPECT_EQ(brain.presses, 3);
}

TEST(SceneFilesWiring, TemplatesTakeParametersNestAndYieldToTheUseSite) {
  Stage stage;
  // `saucer` is built on `cup`, passing its own label down and fixing the picture to moon. So
  // `label: Plate` travels through both templates and ends as the object's name.
  Open(stage, R"(scene: templates
templates:
  cup:
    params: {picture: cup, label: Cup}
    object:
      name: ${label}
      pos: [100, 100]
      image: {sprite: "${picture}", catch: true}
      audio: [{name: ding, clip: ding}]
      scripts:
        - class: Sounder
          fields: {sound: "self#ding"}
        - class: Holder
          fields: {target: self}
  saucer:
    params: {label: Saucer, rim: sun}
    object:
      use: cup
      with: {label: "${label}", picture: moon}
      pos: [300, 300]
      children:
        - name: Rim
          image: ${rim}
objects:
  - use: cup
  - use: cup
    with: {label: Mug, picture: star}
    pos: [500, 500]
  - use: saucer
    with: {label: Plate}
  - use: saucer
    name: Dish
    with: {rim: cup}
    image: {sprite: sun}
)",
       "templates");
  struct Want {
    const char* path;
    const char* sprite;
    float x, y;
  };
  // Dish gets its name from the `name` key, over the default label Saucer, and its `sun` from its
  // own image, over the template's moon. Neither Rim has a `pos`, so each sits at its parent's
  // centre, 300, 300.
  for (const Want& w : {Want{"Cup", "cup", 100, 100}, Want{"Mug", "star", 500, 500},
                        Want{"Plate", "moon", 300, 300}, Want{"Plate/Rim", "sun", 300, 300},
                        Want{"Dish", "sun", 300, 300}, Want{"Dish/Rim", "cup", 300, 300}}) {
    SCOPED_TRACE(w.path);
    SceneObject& o = Obj(stage, w.path);
    ASSERT_TRUE(o.image && o.image->sprite);
    EXPECT_EQ(o.image->sprite->name, w.sprite);
    const Rect r = o.WorldRect();
    EXPECT_FLOAT_EQ(r.x + r.w / 2, w.x);
    EXPECT_FLOAT_EQ(r.y + r.h / 2, w.y);
  }
  // The use-site replaced the whole image map: Dish's image does not catch the pointer.
  EXPECT_FALSE(Obj(stage, "Dish").image->catchesPointer);
  EXPECT_TRUE(Obj(stage, "Plate").image->catchesPointer);
  // `self` means each instance itself, not the first one built from the template.
  for (const char* path : {"Cup", "Mug", "Plate", "Dish"}) {
    SCOPED_TRACE(path);
    SceneObject& o = Obj(stage, path);
    EXPECT_EQ(o.GetScript<Holder>()->target.get(), &o);
    EXPECT_EQ(o.GetScript<Sounder>()->sound.object().get(), &o);
  }
  EXPECT_EQ(stage.engine.root().children().size(), 4u);
}

std::string DataDir(const std::string& sub) {
  return std::string(LITTLEHOUSE_TEST_DATA) + "/" + sub;
}

TEST(SceneFilesWiring, ImportsReachAcrossFilesAndFolders) {
  Stage stage;
  std::string error;
  ASSERT_TRUE(stage.files.LoadManifest(DataDir("imports"), &error)) << error;
  // room comes before hall, so the names are not sorted, and the template files under parts/ add
  // none.
  EXPECT_EQ(stage.files.sceneNames(), (std::vector<std::string>{"room", "hall"}));

  ASSERT_TRUE(stage.engine.OpenScene("room", &error)) << error;
  // room.yaml uses `lamp` from parts/kit.yaml, which uses `bulb` from parts/shared.yaml.
  SceneObject& bulb = Obj(stage, "Lamp/Bulb");
  ASSERT_TRUE(bulb.image && bulb.image->sprite);
  EXPECT_EQ(bulb.image->sprite->name, "sun");
  EXPECT_EQ(bulb.GetScript<Holder>()->target.get(), &Obj(stage, "Lamp"));
  ASSERT_TRUE(stage.engine.OpenScene("hall", &error)) << error;
  EXPECT_EQ(Obj(stage, "Lamp/Bulb").image->sprite->name, "moon");

  // A fault met in an imported template names that file and line.
  ASSERT_TRUE(stage.files.AddScene(R"(scene: cellar
objects:
  - use: lamp
    with: {glow: teapot}
)",
                                   "fixture.yaml", &error))
      << error;
  // AddScene accepted the text: `teapot` is only a parameter value until the scene is built and it
  // reaches an image. That is why the fault shows at opening, and is placed in the template that
  // uses the value.
  EXPECT_FALSE(stage.engine.OpenScene("cellar", &error));
  EXPECT_NE(error.find("parts/shared.yaml:6: Lamp/Bulb: unknown sprite 'teapot'"),
            std::string::npos)
      << error;
  EXPECT_EQ(stage.engine.sceneName(), "hall");
}

// Design positions are centres measured from the parent's top-left in a 1920x1080 design (for
// the root and for stretched parents); wider screens widen the scene and taller ones heighten it,
// and `anchor` keeps the distance to that edge or corner.
constexpr const char* kLayout = R"(scene: layout
objects:
  - name: Middle
    pos: [960, 540]
    size: [100, 100]
  - name: Left
    pos: [100, 200]
    size: [100, 100]
    anchor: left
  - name: Right
    pos: [1820, 200]
    size: [100, 100]
    anchor: right
  - name: Free
    pos: [100, 900]
    size: [10, 10]
  - name: Default
    image: cup
  - name: Panel
    pos: [400, 300]
    size: [400, 200]
    anchor: left
    children:
      - name: Corner
        pos: [0, 0]
        size: [10, 10]
      - name: Edge
        pos: [400, 100]
        size: [10, 10]
        anchor: right
  - name: Overlay
    stretch: true
    children:
      - name: Close
        pos: [1820, 100]
        size: [100, 100]
        anchor: right
      - name: Inner
        stretch: true
        children:
          - name: Help
            pos: [100, 100]
            size: [50, 50]
            anchor: top-left
          - name: Low
            pos: [960, 980]
            size: [50, 50]
          - name: Floor
            pos: [960, 1000]
            size: [50, 50]
            anchor: bottom
          - name: Corner
            pos: [1870, 1030]
            size: [50, 50]
            anchor: bottom-right
)";

// An object's expected centre is its design position plus `follows` times the scene's extra size.
// A child of an unstretched parent takes that parent's factors, whatever its own anchor.
struct Placed {
  const char* path;
  float designX;   // x on a 1920-wide scene
  float follows;   // 0: the left edge, 0.5: the middle, 1: the right edge
  float designY;   // y on a 1080-high scene
  float followsY;  // 0: the top edge, 0.5: the middle, 1: the bottom edge
  float w, h;
};

TEST(SceneFilesLayout, PositionsFollowTheParentAndTheirAnchor) {
  // Default has no `pos` or `size`, so it gets its parent's centre and its sprite's 100 by 80.
  // Panel is 400 by 200 around 400, 300, so its top-left is 200, 200: Corner lands there, and Edge
  // at 200 + 400, 200 + 100.
  const Placed placed[] = {
      {"Middle", 960, 0.5f, 540, 0.5f, 100, 100},
      {"Left", 100, 0, 200, 0.5f, 100, 100},
      {"Right", 1820, 1, 200, 0.5f, 100, 100},
      {"Free", 100, 0.5f, 900, 0.5f, 10, 10},
      {"Default", 960, 0.5f, 540, 0.5f, 100, 80},
      {"Panel", 400, 0, 300, 0.5f, 400, 200},
      {"Panel/Corner", 200, 0, 200, 0.5f, 10, 10},
      {"Panel/Edge", 600, 0, 300, 0.5f, 10, 10},
      {"Overlay/Close", 1820, 1, 100, 0.5f, 100, 100},
      {"Overlay/Inner/Help", 100, 0, 100, 0, 50, 50},
      {"Overlay/Inner/Low", 960, 0.5f, 980, 0.5f, 50, 50},
      {"Overlay/Inner/Floor", 960, 0.5f, 1000, 1, 50, 50},
      {"Overlay/Inner/Corner", 1870, 1, 1030, 1, 50, 50},
  };
  struct Screen {
    int w, h;
    float sceneWidth, sceneHeight;
  };
  // 16:9, wider up to the bleed and past it, 4:3, 16:10 and a portrait screen.
  for (const Screen s : {Screen{1920, 1080, 1920, 1080}, Screen{1280, 720, 1920, 1080},
                         Screen{2400, 1080, 2400, 1080}, Screen{3240, 1080, 2560, 1080},
                         Screen{1440, 1080, 1920, 1440}, Screen{1920, 1200, 1920, 1200},
                         Screen{1080, 1920, 1920, 1440}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    Stage stage(s.w, s.h);
    Open(stage, kLayout, "layout");
    // One side grows to match the screen's shape, up to 2560 wide or 1440 high. A 1440x1080 screen
    // gives a height of 1920 * 1080 / 1440 = 1440; 1080x1920 would need about 3413 and stops at
    // 1440. The positions below are computed from these sizes, so a mismatch ends the test.
    ASSERT_FLOAT_EQ(stage.engine.sceneWidth(), s.sceneWidth);
    ASSERT_FLOAT_EQ(stage.engine.sceneHeight(), s.sceneHeight);
    const Rect overlay = Obj(stage, "Overlay").WorldRect();
    EXPECT_FLOAT_EQ(overlay.x, 0);
    EXPECT_FLOAT_EQ(overlay.y, 0);
    EXPECT_FLOAT_EQ(overlay.w, s.sceneWidth);
    EXPECT_FLOAT_EQ(overlay.h, s.sceneHeight);
    for (const Placed& p : placed) {
      SCOPED_TRACE(p.path);
      const Rect r = Obj(stage, p.path).WorldRect();
      // A 2400-wide scene gains 480: Left stays at 100, Middle moves by half of it to 1200, and
      // Overlay/Close by all of it to 2300.
      EXPECT_FLOAT_EQ(r.x + r.w / 2, p.designX + p.follows * (s.sceneWidth - 1920));
      // A 1440-high scene gains 360: Help stays at 100, Left moves by half of it to 380, and Floor
      // by all of it to 1360.
      EXPECT_FLOAT_EQ(r.y + r.h / 2, p.designY + p.followsY * (s.sceneHeight - 1080));
      EXPECT_FLOAT_EQ(r.w, p.w);
      EXPECT_FLOAT_EQ(r.h, p.h);
    }
  }
}

// A resize, a rotation or full screen lays the open scene out again in place: everything lands
// where a fresh start at the new shape puts it, and what a script moved keeps its offset.
TEST(SceneFilesLayout, ARelayoutPutsEverythingWhereAFreshStartDoes) {
  // Each shape is also paired with itself. The second and the fourth both give a 1920 by 1440
  // scene.
  const std::pair<int, int> shapes[] = {{1920, 1080}, {1440, 1080}, {2560, 1080}, {1080, 1920}};
  for (const auto& [fromW, fromH] : shapes)
    for (const auto& [toW, toH] : shapes) {
      SCOPED_TRACE(std::to_string(fromW) + "x" + std::to_string(fromH) + " to " +
                   std::to_string(toW) + "x" + std::to_string(toH));
      Stage resized(fromW, fromH);
      Open(resized, kLayout, "layout");
      Obj(resized, "Free").localPosition.x += 30;
      Obj(resized, "Free").localPosition.y += 40;
      // Must be read before FitScreen changes them.
      const float wasW = resized.engine.sceneWidth(), wasH = resized.engine.sceneHeight();
      resized.runtime.SetScreen(toW, toH);
      const bool changed = resized.engine.FitScreen();
      Stage fresh(toW, toH);
      Open(fresh, kLayout, "layout");
      // FitScreen reports a change of the scene's size, not of the screen's: going from 1440x1080
      // to 1080x1920 must give false.
      EXPECT_EQ(changed, wasW != fresh.engine.sceneWidth() || wasH != fresh.engine.sceneHeight());
      EXPECT_EQ(resized.engine.sceneWidth(), fresh.engine.sceneWidth());
      EXPECT_EQ(resized.engine.sceneHeight(), fresh.engine.sceneHeight());
      // A lambda cannot call itself by name, so it is passed in as `self`.
      auto compare = [&](auto& self, const engine::SceneObject& a) -> void {
        for (const auto& c : a.children()) {
          const Rect got = c->WorldRect();
          const Rect want = Obj(fresh, c->Path()).WorldRect();
          // Free is the one object moved above, and it has no children that would move along with
          // it.
          const float dx = c->name() == "Free" ? 30 : 0, dy = c->name() == "Free" ? 40 : 0;
          // Exact equality, where the test above allows for rounding: a relayout must give the
          // very floats of a fresh start.
          EXPECT_EQ(got.x, want.x + dx) << c->Path();
          EXPECT_EQ(got.y, want.y + dy) << c->Path();
          EXPECT_EQ(got.w, want.w) << c->Path();
          EXPECT_EQ(got.h, want.h) << c->Path();
          self(self, *c);
        }
      };
      compare(compare, resized.engine.root());
    }
}

// The layout is what taps hit: a right-anchored button on a wide screen is found at its edge.
TEST(SceneFilesLayout, TapsLandWhereTheLayoutPutsButtons) {
  Stage stage(2400, 1080);
  Open(stage, R"(scene: wide
objects:
  - name: Close
    pos: [1820, 100]
    size: [100, 100]
    anchor: right
    image: {sprite: cup, catch: true}
    button: {tap: "self:Press"}
    scripts:
      - class: Holder
        fields: {target: self}
)",
       "wide");
  // The scene is 480 wider than the design, so the button's centre is 1820 + 480 = 2300. At its
  // design place it would end at 1870 and this press would miss. Written-out numbers, unlike
  // TapAt, do not lean on WorldRect.
  stage.runtime.Press(2300, 100);
  stage.runtime.Frames(stage.engine, 1);
  stage.runtime.Release(2300, 100);
  stage.runtime.Frames(stage.engine, 1);
  EXPECT_EQ(Obj(stage, "Close").GetScript<Holder>()->presses, 1);
}

}  // namespace
}  // namespace lhtest
