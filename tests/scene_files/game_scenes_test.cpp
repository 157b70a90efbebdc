// The game's own scene files, with its real scripts, pictures and sounds: every scene listed in
// the manifest builds without a fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/scene_files.h"
#include "platform/script_registry.h"

namespace {

class SceneFilesGame : public ::testing::Test {
 protected:
  void SetUp() override {
    game::RegisterScripts(registry);
    ASSERT_TRUE(assets.Load(std::filesystem::path(LITTLEHOUSE_ASSETS_DIR) / "sprites",
                            LITTLEHOUSE_SOUNDS_DIR, &error))
        << error;
  }
  const std::filesystem::path scenesDir = std::filesystem::path(LITTLEHOUSE_ASSETS_DIR) / "scenes";
  engine::ScriptRegistry registry;
  engine::AssetCatalog assets;
  std::string error;
};

// The window reads the launch scene before its first frame and the rest after it: the same
// scenes in the same order as when all are read at once.
TEST_F(SceneFilesGame, TheLaunchSceneFirstAndTheRestLaterReadAsAllAtOnce) {
  engine::SceneFiles all(registry, assets), later(registry, assets);
  ASSERT_TRUE(all.LoadManifest(scenesDir, &error)) << error;
  ASSERT_TRUE(later.LoadManifest(scenesDir, &error, true)) << error;
  ASSERT_GT(all.sceneNames().size(), 1u);
  EXPECT_EQ(later.sceneNames(), std::vector<std::string>{all.sceneNames().front()});
  EXPECT_FALSE(later.Has(all.sceneNames()[1]));
  ASSERT_TRUE(later.LoadLater(&error)) << error;
  EXPECT_EQ(later.sceneNames(), all.sceneNames());
  ASSERT_TRUE(later.LoadLater(&error)) << error;  // nothing left: nothing changes
  EXPECT_EQ(later.sceneNames(), all.sceneNames());
}

// A scene asked for before the window has read its file (a room tapped while the hub's first
// frames show): every file left is read then, in the manifest's order, and the scene opens.
TEST_F(SceneFilesGame, ASceneAskedForBeforeItsFileIsReadOpens) {
  engine::SceneFiles all(registry, assets), later(registry, assets);
  ASSERT_TRUE(all.LoadManifest(scenesDir, &error)) << error;
  ASSERT_TRUE(later.LoadManifest(scenesDir, &error, true)) << error;
  const std::string room = all.sceneNames().back();
  ASSERT_FALSE(later.Has(room));
  const std::filesystem::path textDir = std::filesystem::path(LITTLEHOUSE_ASSETS_DIR) / "text";
  ASSERT_TRUE(assets.texts.Load(textDir, engine::Texts::Languages(textDir).at(0), &error)) << error;
  engine::HeadlessRuntime runtime(1920, 1080);
  engine::Engine eng(runtime, assets, later);
  EXPECT_TRUE(eng.OpenScene(room, &error)) << error;
  EXPECT_EQ(eng.sceneName(), room);
  EXPECT_EQ(later.sceneNames(), all.sceneNames());
  EXPECT_EQ(later.laterFiles(), 0u);
  EXPECT_TRUE(later.readError().empty()) << later.readError();
  // A name no file has is still refused, once everything is read.
  EXPECT_FALSE(eng.OpenScene("No Such Scene", &error));
}

TEST_F(SceneFilesGame, EveryListedSceneBuilds) {
  engine::SceneFiles files(registry, assets);
  ASSERT_TRUE(files.LoadManifest(scenesDir, &error)) << error;
  ASSERT_FALSE(files.sceneNames().empty());

  // In every language (each names its words by the same keys), each on a 16:9 screen and on a
  // wider one, as phones are.
  const std::filesystem::path textDir = std::filesystem::path(LITTLEHOUSE_ASSETS_DIR) / "text";
  const std::vector<std::string> languages = engine::Texts::Languages(textDir);
  ASSERT_FALSE(languages.empty());
  for (const std::string& language : languages) {
    ASSERT_TRUE(assets.texts.Load(textDir, language, &error)) << error;
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{2400, 1080}}) {
      engine::HeadlessRuntime runtime(w, h);
      engine::Engine eng(runtime, assets, files);
      for (const std::string& name : files.sceneNames()) {
        EXPECT_TRUE(eng.OpenScene(name, &error))
            << name << " at " << w << "x" << h << " in " << language << ": " << error;
      }
    }
  }
}

}  // namespace
