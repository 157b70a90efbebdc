// libFuzzer target for the scene-file loader: any text must load or fail with a message, never
// crash, and a scene that loads must survive a few frames.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "game/game.h"
#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/scene_files.h"

namespace {

struct World {
  // Relative to where the fuzzer runs, not to where the checkout is: the loader's messages, and
  // so its coverage, are then the same on every machine.
  const std::filesystem::path assetsDir = std::filesystem::relative(LITTLEHOUSE_ASSETS_DIR);
  const std::string sceneFile = (assetsDir / "scenes" / "fuzz.yaml").string();
  engine::AssetCatalog assets;
  engine::ScriptRegistry registry;
  World() {
    std::string error;
    if (!assets.Load(assetsDir / "sprites", std::filesystem::relative(LITTLEHOUSE_SOUNDS_DIR),
                     &error))
      __builtin_trap();
    game::RegisterScripts(registry);
  }
};

World* world = nullptr;

}  // namespace

// Built before fuzzing starts, so that what building it runs (which depends on the checkout's path
// and on the order the folder lists its pictures) counts as no input's coverage.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static World built;
  world = &built;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game::ResetStatics();
  engine::SceneFiles scenes(world->registry, world->assets);
  // Beside the game's scenes, so that imports of their template files resolve.
  std::string error;
  if (!scenes.AddScene(std::string(reinterpret_cast<const char*>(data), size), world->sceneFile,
                       &error))
    return 0;
  engine::HeadlessRuntime runtime;
  runtime.RecordShowHide(false);
  engine::Engine engine(runtime, world->assets, scenes);
  if (!engine.OpenScene(scenes.sceneNames().front(), &error)) return 0;
  runtime.Press(960, 540);
  runtime.Frames(engine, 2);
  runtime.Release(960, 540);
  runtime.Frames(engine, 2);
  return 0;
}
