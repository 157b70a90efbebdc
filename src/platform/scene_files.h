// Scenes as declarative YAML files under assets/scenes/. A manifest lists them in build order;
// the first opens at launch. Every file is parsed and checked when the game starts (in the window,
// the launch scene's before its first frame and the others while the first scenes show), and a
// scene's objects are built, wired and validated before they replace the current scene.
#pragma once

#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/scene_yaml.h"
#include "platform/script_registry.h"

namespace engine {

class SceneFiles : public SceneSource {
 public:
  SceneFiles(const ScriptRegistry& registry, const AssetCatalog& assets)
      : registry_(registry), assets_(assets) {}

  // Far above what the game's own scenes use; they keep a broken or hostile file from taking all
  // memory or stack, and each is named in the message that refuses the file.
  static constexpr size_t kMaxFileBytes = 1 << 20;
  static constexpr int kMaxObjects = 20000;
  static constexpr int kMaxDepth = 64;

  // Reads scenesDir/manifest.yaml and every file it names; with `launchSceneOnly` only the first,
  // so that the window can show it sooner, the rest being left for LoadLater.
  bool LoadManifest(const std::filesystem::path& scenesDir, std::string* error,
                    bool launchSceneOnly = false);
  // Reads the manifest's files LoadManifest left (at most `count`); false, with the message, when
  // one cannot be used.
  bool LoadLater(std::string* error, size_t count = SIZE_MAX);
  // How many of the manifest's files are still to be read.
  size_t laterFiles() const { return later_.size(); }
  // Adds one scene from text (tests, fuzzing); `file` names it in messages and resolves imports.
  bool AddScene(const std::string& text, const std::string& file, std::string* error);

  const std::vector<std::string>& sceneNames() const { return order_; }
  bool Has(std::string_view name) const override;
  // A scene asked for before its file is read: every file left is read first, in order.
  bool Ready(std::string_view name) override;
  // Why a file read on demand by Ready cannot be used (empty while they all could).
  const std::string& readError() const { return readError_; }
  bool Build(std::string_view name, Engine& engine, SceneObject& root, SceneExtras& extras,
             std::string* error) override;
  // One object a part, then the wiring.
  std::unique_ptr<SceneBuildParts> StartBuild(std::string_view name, Engine& engine,
                                              SceneObject& root, SceneExtras& extras) override;

 private:
  using Document = SceneDocument;
  struct Template {
    const Document* doc;
    YAML::Node params;
    YAML::Node object;
  };
  friend class SceneBuilder;
  class Parts;

  bool AddDocument(std::unique_ptr<Document> doc, std::string* error);
  // `where` is the importing line, for the message when the file cannot be read.
  bool Import(const std::string& file, const std::string& where, std::string* error);

  const ScriptRegistry& registry_;
  const AssetCatalog& assets_;
  std::filesystem::path dir_;
  std::vector<std::unique_ptr<Document>> docs_;
  std::map<std::string, const Document*, std::less<>> scenes_;
  std::map<std::string, Template, std::less<>> templates_;
  std::map<std::string, YAML::Node, std::less<>> motions_;  // presets an object's motion names
  struct LaterFile {
    std::string file, where;  // `where`: its line in the manifest, for messages
  };
  std::vector<LaterFile> later_;
  std::string readError_;
  std::vector<std::string> imported_;
  std::vector<std::string> order_;
};

}  // namespace engine
