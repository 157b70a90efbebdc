// Bad scene data: the load fails with one message naming file, line, object and fault, and the
// scene that was showing stays, whole and working.
#include <gtest/gtest.h>

#include <string>

#include "test_scripts.h"

namespace lhtest {
namespace {

// The scene that is showing when a bad one is loaded.
constexpr const char* kHome = R"(scene: home
objects:
  - name: Shelf
    image: cup
    children:
      - name: Knob
        image: {sprite: star, catch: true}
        button: {tap: "Shelf/Knob:Press"}
        scripts:
          - class: Holder
            fields: {target: Shelf}
)";

// One row of bad data and what its message must hold. The test reads the row in two ways: as a
// file refused by AddScene, or as a file that is accepted and then fails when its scene is opened.
struct BadCase {
  // Becomes the test's name once everything but letters and digits is dropped, so two labels must
  // differ in more than spaces and punctuation.
  const char* label;
  // When failsToAdd is false the text must name its scene "broken", since that is the name the
  // test opens.
  const char* yaml;
  int line;          // 0: the message names no line
  // The full path from the root, with parents joined by slashes, such as "Box/Lid".
  const char* path;  // "" when the fault belongs to no object
  // Matched as a part of the message, so it may be a fragment. An empty string matches any
  // message, which leaves the wording of a YAML syntax error open.
  const char* what;  // words saying what is wrong
  // Decides which step has to refuse the data. With true, AddScene must fail and the scene is not
  // opened. With false, AddScene must succeed, so a fault that starts being caught earlier also
  // fails its case until this is changed.
  bool failsToAdd;   // caught when the file is read, not when the scene is built
};

const BadCase kBadCases[] = {
    {"unknown script class", R"(scene: broken
objects:
  - name: Box
    scripts:
      - class: Nope
)",
     5, "Box", "unknown script 'Nope'", false},

    {"unknown field", R"(scene: broken
objects:
  - name: Box
    scripts:
      - class: Holder
        fields:
          target: self
          colour: self
)",
     8, "Box", "no field 'colour'", false},

    {"field left unwired, no fields at all", R"(scene: broken
objects:
  - name: Box
    scripts:
      - class: Holder
)",
     5, "Box", "Holder.target is left unwired", false},

    {"one of two fields left unwired", R"(scene: broken
objects:
  - name: Box
    children:
      - name: Lid
        scripts:
          - class: Painter
            fields:
              picture: star
)",
     7, "Box/Lid", "Painter.pictures is left unwired", false},

    {"path names nothing", R"(scene: broken
objects:
  - name: Box
    scripts:
      - class: Holder
        fields:
          target: Box/Nowhere
)",
     7, "Box", "'Box/Nowhere' names no object", false},

    {"audio field at an object with no audio source", R"(scene: broken
objects:
  - name: Mute
  - name: Box
    scripts:
      - class: Sounder
        fields: {sound: Mute}
)",
     7, "Box", "audio source", false},

    {"audio field naming a source the object lacks", R"(scene: broken
objects:
  - name: Box
    audio: [{name: ding, clip: ding}]
    scripts:
      - class: Sounder
        fields: {sound: "self#dong"}
)",
     7, "Box", "none named 'dong'", false},

    {"list field given one value", R"(scene: broken
objects:
  - name: Box
    scripts:
      - class: Lister
        fields:
          items: Box
)",
     7, "Box", "wants a list", false},

    {"object field given a list", R"(scene: broken
objects:
  - name: Box
    scripts:
      - class: Holder
        fields:
          target: [Box]
)",
     7, "Box", "expected a single value", false},

    {"unknown sprite on an image", R"(scene: broken
objects:
  - name: Box
    image: teapot
)",
     4, "Box", "unknown sprite 'teapot'", false},

    {"unknown sprite in a sprite list field", R"(scene: broken
objects:
  - name: Box
    scripts:
      - class: Painter
        fields:
          picture: star
          pictures: [moon,
                     teapot]
)",
     9, "Box", "unknown sprite 'teapot'", false},

    {"unknown clip", R"(scene: broken
objects:
  - name: Box
    active: false
    audio:
      - {name: a, clip: ding}
      - {name: b, clip: whistle}
)",
     7, "Box", "unknown sound clip 'whistle'", false},

    {"duplicate scene name", R"(scene: home
objects:
  - name: Box
)",
     1, "", "used twice", true},

    {"bad YAML syntax", R"(scene: broken
objects:
  - name: Box
    pos: [1, 2]: 3
)",
     4, "", "", true},

    {"unknown key (a typo)", R"(scene: broken
objects:
  - name: Box
    imgae: cup
)",
     4, "Box", "unknown key 'imgae'", false},

    {"unknown key in a button", R"(scene: broken
objects:
  - name: Box
    image: {sprite: cup, catch: true}
    button: {tpa: "Box:Press"}
    scripts:
      - class: Holder
        fields: {target: self}
)",
     5, "Box", "unknown button key 'tpa'", false},

    {"unknown key in a script entry", R"(scene: broken
objects:
  - name: Box
    scripts:
      - class: Holder
        feilds: {target: self}
)",
     6, "Box", "unknown script key 'feilds'", false},

    {"unknown key at the top of the file", R"(scene: broken
onopen: ["Box:Press"]
objects:
  - name: Box
)",
     2, "", "unknown key 'onopen'", true},

    {"unknown template", R"(scene: broken
objects:
  - name: Box
    use: crate
)",
     4, "Box", "no template is named 'crate'", false},

    {"a misspelt template parameter", R"(scene: broken
templates:
  tile:
    params: {picture: cup}
    object:
      name: Tile
      image: ${picture}
objects:
  - name: Box
    use: tile
    with: {pictrue: cup}
)",
     11, "Box", "template 'tile' has no parameter 'pictrue'", false},

    {"a fault inside a template points into the template", R"(scene: broken
templates:
  tile:
    params: {picture: star}
    object:
      name: Tile
      image: ${picture}
objects:
  - name: Floor
    children:
      - use: tile
        with: {picture: teapot}
)",
     7, "Floor/Tile", "unknown sprite 'teapot'", false},

    {"template parameter with no value", R"(scene: broken
templates:
  tile:
    object:
      name: Tile
      image: ${picture}
objects:
  - use: tile
)",
     6, "Tile", "'picture' has no value", false},

    {"handler that does not exist", R"(scene: broken
objects:
  - name: Box
    image: {sprite: cup, catch: true}
    button: {tap: "Box:Squeeze"}
    scripts:
      - class: Holder
        fields: {target: self}
)",
     5, "Box", "handler 'Squeeze'", false},

    {"handler taking an object, given no arg", R"(scene: broken
objects:
  - name: Box
    image: {sprite: cup, catch: true}
    button: {tap: "Box:Pick"}
    scripts:
      - class: Holder
        fields: {target: self}
)",
     5, "Box", "add 'arg'", false},

    {"handler taking nothing, given an arg", R"(scene: broken
objects:
  - name: Box
    image: {sprite: cup, catch: true}
    button:
      tap: "Box:Press"
      arg: Box
    scripts:
      - class: Holder
        fields: {target: self}
)",
     7, "Box", "takes no argument", false},

    {"back key naming a missing object", R"(scene: broken
back: "Gone:Press"
objects:
  - name: Box
)",
     2, "", "'Gone' names no object", false},

    {"two siblings with one name", R"(scene: broken
objects:
  - name: Box
  - name: Box
)",
     4, "", "two objects here are named 'Box'", false},

    // Shapes the reader must refuse without throwing past its callers.
    {"a template that is not a map", R"(scene: broken
templates:
  tile: just words
objects: []
)",
     3, "", "template 'tile' needs an 'object'", true},

    {"an import that is not a file name", R"(scene: broken
imports: [{file: common.yaml}]
objects: []
)",
     2, "", "imports", true},

    {"animator parameters given as a list", R"(scene: broken
objects:
  - name: Box
    animator:
      params: [open]
)",
     5, "Box", "animator", false},

    {"a colour out of range", R"(scene: broken
objects:
  - name: Box
    image: {sprite: cup, tint: [300, 0, 0]}
)",
     4, "Box", "0..255", false},

    {"a motion key out of time order", R"(scene: broken
objects:
  - name: Box
    motion:
      clips:
        - on: show
          keys: [{t: 0.5}, {t: 0.2, scale: 2}]
)",
     7, "Box", "times must grow", false},

    {"a motion preset nobody wrote", R"(scene: broken
objects:
  - name: Box
    motion: bouncy
)",
     4, "Box", "no motion is named 'bouncy'", false},

    {"an ease with no such curve", R"(scene: broken
objects:
  - name: Box
    motion:
      clips:
        - on: loop
          keys: [{t: 1, ease: wobbly}]
)",
     7, "Box", "ease is one of", false},

    {"a press clip watching nothing", R"(scene: broken
objects:
  - name: Box
    motion:
      clips:
        - on: press
          watch: Nowhere
          keys: [{t: 0.1, scale: 0.9}]
)",
     7, "Box", "names no object", false},

    {"an aimed key in a clip that aims at nothing", R"(scene: broken
objects:
  - name: Box
    motion:
      clips:
        - on: show
          keys: [{t: 0.1, x: 10, aimed: true}]
)",
     7, "Box", "needs its clip's 'aim'", false},

    {"a thing done while a parameter its animator lacks", R"(scene: broken
objects:
  - name: Box
    animator: {params: {open: false}}
    motion: {doneWhile: opened}
)",
     5, "Box", "no parameter 'opened'", false},

    {"a tick shown while nothing", R"(scene: broken
objects:
  - name: Tick
    image: {sprite: cup, shownWhile: Nowhere}
)",
     4, "Tick", "'Nowhere' names no object", false},

    {"a tick shown while a parameter nobody has", R"(scene: broken
objects:
  - name: Box
  - name: Tick
    image: {sprite: cup, shownWhile: "Box#done"}
)",
     5, "Tick", "'Box' has no animator parameter 'done'", false},

    {"a tally that counts nothing", R"(scene: broken
objects:
  - name: Row
    tally: {counts: Nowhere, picture: Row}
)",
     4, "Row", "names no object", false},

    {"a burst without pictures", R"(scene: broken
objects:
  - name: Box
    burst: {count: 10}
)",
     4, "Box", "sprites", false},
};

// The fixture holds nothing; the stage is made in the test body. The instantiated suite runs as
// "SceneFiles/SceneFilesBadData", so the plain TEST further down can use the same suite name
// without clashing with this class.
class SceneFilesBadData : public ::testing::TestWithParam<BadCase> {};

// Shows a good scene, feeds in the bad one, checks the message against the row, then taps the good
// scene's button to prove that it still runs and is not merely still listed.
TEST_P(SceneFilesBadData, FailsWithOneClearMessageAndKeepsTheScene) {
  const BadCase& c = GetParam();
  // A new stage for each row, so log, scenes and press counts start from nothing.
  Stage stage;
  std::string error;
  // Must come before the bad file: the duplicate name case is a fault only because "home" is
  // already taken.
  ASSERT_TRUE(stage.files.AddScene(kHome, "home.yaml", &error)) << error;
  ASSERT_TRUE(stage.engine.OpenScene("home", &error)) << error;
  stage.runtime.Frames(stage.engine, 1);
  // Taken after a frame has run, to be compared with the count once the load has failed.
  const size_t objectsBefore = stage.engine.objectCount();

  // Kept apart from the error string used for setting up, so that what is checked below can come
  // only from the bad data.
  std::string message;
  const bool added = stage.files.AddScene(c.yaml, "fixture.yaml", &message);
  // The message to check is now the one from AddScene; otherwise OpenScene fills it in the other
  // branch.
  if (c.failsToAdd) {
    ASSERT_FALSE(added) << "the file was accepted";
  } else {
    // Must stop here on failure: if the file were refused, the opening below would fail merely
    // because no such scene exists, and would overwrite the real message.
    ASSERT_TRUE(added) << message;
    // At once, as at launch...
    EXPECT_FALSE(stage.engine.OpenScene("broken", &message));
    // ...and at the end of a frame, as a script's load would; both give the same message.
    stage.engine.LoadScene("broken");
    // LoadScene gives no result to check here; the request is carried out by this frame, and its
    // fault is read from lastLoadError.
    stage.runtime.Frames(stage.engine, 1);
    EXPECT_EQ(stage.engine.lastLoadError(), message);
  }

  // rfind with position 0 can match only at the start, so this asks that the message begin with
  // the file name.
  EXPECT_EQ(message.rfind("fixture.yaml", 0), 0u) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << "one message: " << message;
  // The colon after the number closes it: looking for "fixture.yaml:4:" does not accept
  // "fixture.yaml:41:".
  if (c.line > 0) {
    EXPECT_NE(message.find("fixture.yaml:" + std::to_string(c.line) + ":"), std::string::npos)
        << message;
  }
  // The colons on both sides make the whole path match: ": Box: " is not found in a message about
  // "Box/Lid". An empty path skips the check and does not prove that no object was named.
  if (*c.path) {
    EXPECT_NE(message.find(std::string(": ") + c.path + ": "), std::string::npos) << message;
  }
  EXPECT_NE(message.find(c.what), std::string::npos) << message;

  // The scene that was showing is still there, whole, and still answers a tap.
  EXPECT_EQ(stage.engine.sceneName(), "home");
  // Would differ if objects of the half-built scene had stayed behind or some of the old ones had
  // gone.
  EXPECT_EQ(stage.engine.objectCount(), objectsBefore);
  SceneObject* knob = stage.engine.Find("Shelf/Knob");
  ASSERT_NE(knob, nullptr);
  // The tap goes to the middle of the knob, whose image has 'catch' set and whose button calls
  // Press on its own Holder.
  const engine::Rect r = knob->WorldRect();
  // A tap takes both halves, with a frame after each so that the engine meets the press and the
  // release one after the other.
  stage.runtime.Press(r.x + r.w / 2, r.y + r.h / 2);
  stage.runtime.Frames(stage.engine, 1);
  stage.runtime.Release(r.x + r.w / 2, r.y + r.h / 2);
  stage.runtime.Frames(stage.engine, 1);
  // Looked up afresh, as frames have run since the earlier pointer was taken.
  knob = stage.engine.Find("Shelf/Knob");
  ASSERT_NE(knob, nullptr);
  auto* holder = knob->GetScript<Holder>();
  ASSERT_NE(holder, nullptr);
  // Exactly one: 0 would mean the button went dead, 2 that the tap was handled twice.
  EXPECT_EQ(holder->presses, 1);
  // Compares addresses, so the field must still lead to the very Shelf now in the scene, not to a
  // copy or to nothing.
  EXPECT_EQ(holder->target.get(), stage.engine.Find("Shelf"));
  // Nothing of the failed scene was heard: no show or hide of objects that never appeared.
  for (const engine::HeardEvent& e : stage.runtime.heard())
    EXPECT_TRUE(e.kind != engine::HeardEvent::Kind::kShow &&
                e.kind != engine::HeardEvent::Kind::kHide)
        << e.what;
}

INSTANTIATE_TEST_SUITE_P(SceneFiles, SceneFilesBadData, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in a
                           // parameter's name, so "unknown key (a typo)" becomes
                           // "unknownkeyatypo".
                           std::string name;
                           // The cast matters: isalnum is undefined for a negative char, which a
                           // non-ASCII byte in a label could be.
                           for (const char* p = info.param.label; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A file that is no scene at all, or a manifest that is not one, fails to load without throwing.
TEST(SceneFilesBadData, MalformedFilesAndManifestsAreRefused) {
  // In turn: nothing at all, a list, a scene name that is a list, a bare word text, and objects
  // given as a number.
  const char* texts[] = {"", "- a\n- b\n", "scene: [a, b]\n", "just words\n",
                         "scene: x\nobjects: 3\n"};
  for (const char* text : texts) {
    Stage stage;
    std::string error;
    const bool added = stage.files.AddScene(text, "fixture.yaml", &error);
    // Either step may do the refusing. If the text is accepted, opening must fail, and its message
    // replaces the one in error, so the check below holds for whichever step spoke last.
    if (added) {
      EXPECT_FALSE(stage.engine.OpenScene("x", &error)) << text;
    }
    EXPECT_EQ(error.rfind("fixture.yaml", 0), 0u) << text << " -> " << error;
  }
  // Even where the fault is a listed file that is missing, the message has to name the manifest,
  // since that is where the entry stands.
  for (const char* dir : {"manifest_not_a_map", "manifest_bad_entry", "manifest_missing_file"}) {
    Stage stage;
    std::string error;
    EXPECT_FALSE(stage.files.LoadManifest(std::string(LITTLEHOUSE_TEST_DATA) + "/" + dir, &error))
        << dir;
    EXPECT_NE(error.find("manifest.yaml"), std::string::npos) << dir << ": " << error;
  }
  // A later scene file read after the launch scene's is refused with the manifest's line too.
  {
    Stage stage;
    std::string error;
    const std::string dir = std::string(LITTLEHOUSE_TEST_DATA) + "/manifest_later_missing";
    // Passing true puts off the files after the launch scene, so the missing one is not noticed
    // yet and this succeeds; LoadLater is what meets it.
    ASSERT_TRUE(stage.files.LoadManifest(dir, &error, true)) << error;
    EXPECT_FALSE(stage.files.LoadLater(&error));
    EXPECT_NE(error.find("manifest.yaml:4"), std::string::npos) << error;
  }
  // ...and so when a scene asked for early reads it: refused, the message kept for the window.
  {
    Stage stage;
    std::string error;
    const std::string dir = std::string(LITTLEHOUSE_TEST_DATA) + "/manifest_later_missing";
    ASSERT_TRUE(stage.files.LoadManifest(dir, &error, true)) << error;
    // Opening "later" makes the files still waiting be read, and that reading fails. The check
    // that follows looks at readError, which holds the message apart from the one OpenScene gave.
    EXPECT_FALSE(stage.engine.OpenScene("later", &error));
    EXPECT_NE(stage.files.readError().find("manifest.yaml:4"), std::string::npos)
        << stage.files.readError();
    // The failed reading must not spoil what was already read: the launch scene still opens.
    EXPECT_TRUE(stage.engine.OpenScene("first", &error)) << error;
  }
}

}  // namespace
}  // namespace lhtest
