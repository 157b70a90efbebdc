// Everything the game reads at start-up: its pictures and sounds by name, its script classes and
// its scene files, checked before anything is shown.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/assets.h"
#include "platform/scene_files.h"
#include "platform/script_registry.h"

namespace engine {

struct GameData {
  std::filesystem::path assetsDir;  // holds sprites/, scenes/, fonts/
  std::filesystem::path soundsDir;  // the synthesized clips
  // SVG sprites pre-rendered to PNG by the build (tools/rasterize) at three sizes each;
  // empty, missing or stale pictures make the window rasterize the SVG itself.
  std::filesystem::path picturesDir;
  AssetCatalog assets;
  ScriptRegistry registry;
  std::unique_ptr<SceneFiles> scenes;
  // Whose words the scenes show: a table under assetsDir/text.
  std::string language{Texts::kFallback};

  // False with one message naming the file and line when something cannot be used. With
  // `launchSceneOnly`, the scene files after the launch scene's are left for
  // scenes->LoadLater, once the window shows it.
  bool Load(std::string* error, bool launchSceneOnly = false) {
    if (!assets.Load(assetsDir / "sprites", soundsDir, error)) return false;
    if (!assets.texts.Load(assetsDir / "text", language, error)) return false;
    scenes = std::make_unique<SceneFiles>(registry, assets);
    return scenes->LoadManifest(assetsDir / "scenes", error, launchSceneOnly);
  }
  const std::string& launchScene() const { return scenes->sceneNames().front(); }
};

}  // namespace engine
