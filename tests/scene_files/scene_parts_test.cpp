// A scene built a part at a time, as the browser builds it between its frames: the parts build
// what one build does, the old scene stays whole until the last part, a fault ends the load as it
// does in one go, and scripts see the very frames they see when a frame's end builds the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/play/play.h"
#include "scene_files/test_scripts.h"
#include "support/game_fixture.h"

namespace {

using engine::SceneObject;
using lhtest::Holder;
using lhtest::Stage;

constexpr const char* kBefore = "scene: before\nobjects: [{name: Old, image: cup}]\n";

// Templates used twice, children under children, a field wired across the tree, a sound, a tap.
constexpr const char* kHall = R"(scene: hall
templates:
  lamp:
    params: {glow: star}
    object:
      name: Lamp
      pos: [200, 100]
      children:
        - {name: Bulb, image: "${glow}", pos: [50, 40]}
        - {name: Shade, image: cup, active: false}
objects:
  - name: Room
    size: [1600, 900]
    children:
      - use: lamp
      - name: Shelf
        pos: [500, 300]
        size: [400, 200]
        children:
          - {use: lamp, name: Lamp2, with: {glow: moon}}
          - name: Box
            audio: {clip: ding}
  - name: Brain
    scripts:
      - class: Holder
        fields: {target: Room/Shelf/Lamp2/Bulb}
  - name: Button
    image: {sprite: sun, catch: true}
    button: {tap: "Brain:Press"}
)";

// What a test of the scene would look at: each object's path, whether it shows, where it is
// drawn and with which picture, its sounds, and where the script's field points.
std::string Describe(const SceneObject& root) {
  std::ostringstream out;
  auto visit = [&](auto& self, const SceneObject& o) -> void {
    const engine::Rect r = o.WorldRect();
    out << o.Path() << (o.activeSelf() ? " shown " : " hidden ") << r.x << ',' << r.y << ' ' << r.w
        << 'x' << r.h;
    if (o.image && o.image->sprite) out << ' ' << o.image->sprite->name;
    for (const engine::AudioSource& a : o.audio) out << " sound " << a.clip->name;
    if (const Holder* h = o.GetScript<Holder>())
      out << " target " << (h->target.get() ? h->target.get()->Path() : "none");
    out << '\n';
    for (const auto& c : o.children()) self(self, *c);
  };
  visit(visit, root);
  return out.str();
}

void AddScenes(Stage& stage, const char* hall) {
  std::string error;
  ASSERT_TRUE(stage.files.AddScene(kBefore, "before.yaml", &error)) << error;
  ASSERT_TRUE(stage.files.AddScene(hall, "hall.yaml", &error)) << error;
  ASSERT_TRUE(stage.engine.OpenScene("before", &error)) << error;
  stage.runtime.Frames(stage.engine, 1);
}

// Carries out a held load a part a call; the parts it took. Between two parts the old scene is
// the one there, whole, and the load still held.
int InParts(Stage& stage) {
  int parts = 1;
  while (!stage.engine.CarryOutLoad([] { return false; })) {
    ++parts;
    EXPECT_TRUE(stage.engine.loadHeld());
    EXPECT_EQ(stage.engine.sceneName(), "before");
    EXPECT_NE(stage.engine.Find("Old"), nullptr);
    EXPECT_EQ(stage.engine.Find("Room"), nullptr);
  }
  EXPECT_FALSE(stage.engine.loadHeld());
  return parts;
}

TEST(SceneInParts, ThePartsBuildWhatOneBuildDoes) {
  Stage whole;
  AddScenes(whole, kHall);
  whole.engine.LoadScene("hall");
  whole.runtime.Frames(whole.engine, 1);
  ASSERT_EQ(whole.engine.sceneName(), "hall");

  Stage parts;
  AddScenes(parts, kHall);
  parts.engine.LoadScene("hall");
  parts.engine.StepHoldingLoad(engine::HeadlessRuntime::kStep);
  ASSERT_TRUE(parts.engine.loadHeld());
  // An object a part, and the wiring.
  EXPECT_GT(InParts(parts), 8);
  ASSERT_EQ(parts.engine.sceneName(), "hall");
  EXPECT_EQ(Describe(parts.engine.root()), Describe(whole.engine.root()));
  EXPECT_NE(Describe(parts.engine.root()).find("Room/Shelf/Lamp2/Bulb shown"), std::string::npos);

  // The new scene plays on alike: its tap reaches the script wired in the last part.
  parts.runtime.Frames(parts.engine, 1);
  const engine::Rect r = parts.engine.Find("Button")->WorldRect();
  parts.runtime.Press(r.x + r.w / 2, r.y + r.h / 2);
  parts.runtime.Frames(parts.engine, 1);
  parts.runtime.Release(r.x + r.w / 2, r.y + r.h / 2);
  parts.runtime.Frames(parts.engine, 1);
  EXPECT_EQ(parts.engine.Find("Brain")->GetScript<Holder>()->presses, 1);
}

// A fault in a late object: the parts before it are dropped, the old scene stays, and the message
// and the undo are those of the build in one go.
TEST(SceneInParts, AFaultInALatePartEndsTheLoadAsInOneGo) {
  std::string hall = kHall;
  hall += "  - {name: Last, image: teapot}\n";

  Stage whole;
  AddScenes(whole, hall.c_str());
  std::string error;
  EXPECT_FALSE(whole.engine.OpenScene("hall", &error));
  EXPECT_NE(error.find("hall.yaml:"), std::string::npos) << error;
  EXPECT_NE(error.find("unknown sprite 'teapot'"), std::string::npos) << error;

  Stage parts;
  AddScenes(parts, hall.c_str());
  int undone = 0;
  parts.engine.LoadScene("hall", [&undone] { ++undone; });
  parts.engine.StepHoldingLoad(engine::HeadlessRuntime::kStep);
  int calls = 0;
  while (!parts.engine.CarryOutLoad([] { return false; })) {
    ++calls;
    EXPECT_EQ(undone, 0) << "undone before the fault is met, at part " << calls;
  }
  EXPECT_GT(calls, 8);
  EXPECT_EQ(undone, 1);
  EXPECT_EQ(parts.engine.lastLoadError(), error);
  EXPECT_FALSE(parts.engine.loadHeld());
  EXPECT_EQ(parts.engine.sceneName(), "before");
  EXPECT_NE(parts.engine.Find("Old"), nullptr);
  parts.runtime.Frames(parts.engine, 2);
  EXPECT_EQ(parts.engine.sceneName(), "before");
}

// Every scripted-play file, played with its scenes built in parts as the browser builds them:
// the same trace of what is shown, heard and loaded, frame for frame, and every expectation holds.
TEST(SceneInParts, EveryScriptedPlaySeesTheSameFrames) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(LITTLEHOUSE_TEST_PLAY_DIR))
    if (e.path().extension() == ".play") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  engine::GameData& game = testing_support::RealGame();
  const auto play = [&game](const std::filesystem::path& file, bool inParts) {
    game::ResetStatics();
    engine::PlayOptions options;
    options.trace = true;
    options.scenesInParts = inParts;
    std::ostringstream out;
    const int status = engine::RunPlayFile(file.string(), game.assets, *game.scenes, options, out);
    return std::pair{status, out.str()};
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const auto whole = play(file, false);
    const auto parts = play(file, true);
    EXPECT_EQ(parts.first, 0) << parts.second;
    EXPECT_EQ(parts.first, whole.first);
    EXPECT_EQ(parts.second, whole.second);
    EXPECT_NE(parts.second.find("scene load"), std::string::npos)
        << "the trace records scene loads";
  }
}

}  // namespace
