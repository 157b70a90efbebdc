// libFuzzer target for the scene-file loader: any text must load or fail with a message, never
// crash, and a scene that loads must survive a few frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/game.h"
#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/scene_files.h"

namespace {

struct World {
  engine::AssetCatalog assets;
  engine::ScriptRegistry registry;
  World() {
    std::string error;
    if (!assets.Load(std::string(LITTLEHOUSE_ASSETS_DIR) + "/sprites", LITTLEHOUSE_SOUNDS_DIR,
                     &error))
      __builtin_trap();
    game::RegisterScripts(registry);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  game::ResetStatics();
  engine::SceneFiles scenes(world.registry, world.assets);
  // Beside the game's scenes, so that imports of their template files resolve.
  const std::string file = std::string(LITTLEHOUSE_ASSETS_DIR) + "/scenes/fuzz.yaml";
  std::string error;
  if (!scenes.AddScene(std::string(reinterpret_cast<const char*>(data), size), file, &error))
    return 0;
  engine::HeadlessRuntime runtime;
  runtime.RecordShowHide(false);
  engine::Engine engine(runtime, world.assets, scenes);
  if (!engine.OpenScene(scenes.sceneNames().front(), &error)) return 0;
  runtime.Press(960, 540);
  runtime.Frames(engine, 2);
  runtime.Release(960, 540);
  runtime.Frames(engine, 2);
  return 0;
}
