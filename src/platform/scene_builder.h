// Builds one scene's objects from its document, in three jobs: templates expand (scene_files.cpp),
// objects and their components are built (scene_build.cpp), and once every object exists, the
// scripts' fields, the buttons' taps and the other paths are wired (scene_wiring.cpp). Templates
// are read in place (never copied), so every node keeps the file and line it was written at, and
// messages can point there.
#pragma once

#include <yaml-cpp/yaml.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/motion_files.h"
#include "platform/scene_files.h"
#include "platform/scene_yaml.h"

namespace engine {

class SceneBuilder {
 public:
  SceneBuilder(const SceneFiles& files, Engine& engine, const SceneDocument& doc)
      : files_(files), engine_(engine), doc_(doc) {}

  void Build(SceneObject& root, SceneExtras& extras);
  // The same build a part at a time: each call builds one object, in the order Build does, and a
  // last call wires them; true once the scene is whole. Throws as Build does.
  bool BuildPart(SceneObject& root, SceneExtras& extras);

  [[noreturn]] void Fail(const YAML::Node& node, const std::string& path, const std::string& what,
                         const SceneDocument* doc = nullptr) const {
    scene_yaml::Fail(doc ? *doc : doc_, node, path, what);
  }

 private:
  using Scope = scene_yaml::Scope;
  using Params = std::map<std::string, std::string>;

  // What is wired once every object of the scene exists.
  struct PendingScript {
    Script* script;
    ObjRef object;
    std::string path;
    YAML::Node entry;  // the script's entry in 'scripts', for messages
    YAML::Node fields;
    const SceneDocument* doc;
    Params params;
  };
  struct PendingTap {
    ObjRef object;
    std::string path;
    YAML::Node node;
    const SceneDocument* doc;
    Params params;
  };
  struct PendingShownWhile {
    ObjRef object;
    YAML::Node node;
    const SceneDocument* doc;
    Params params;
  };
  struct PendingWatch {
    ObjRef object;
    size_t clip;
    YAML::Node node;
    const SceneDocument* doc;
    Params params;
    Watched what = Watched::kPress;
  };

  // An object's keys may come from the use-site and the template it names: the use-site wins.
  // Each layer keeps its own scope, so a template's nodes are read with its own file and params.
  struct Layer {
    YAML::Node node;
    Scope scope;
  };
  struct Found {
    YAML::Node node;
    const Scope* scope = nullptr;
    explicit operator bool() const { return scope != nullptr; }
  };
  // An object's keys from all its layers, each from the first layer that writes it (the
  // use-site's before its template's), read in one walk that also refuses a key no object has.
  using ObjectKeys = std::vector<std::pair<std::string_view, Found>>;
  ObjectKeys ReadKeys(const std::vector<Layer>& layers, const std::string& sitePath) const;
  static Found Get(const ObjectKeys& keys, std::string_view key) {
    for (const auto& [k, f] : keys)
      if (k == key) return f;
    return {};
  }

  // scene_files.cpp: the use-site, then each template it names through `use:`, in that order.
  std::vector<Layer> Expand(const Scope& outer, const YAML::Node& site,
                            const std::string& sitePath);

  // Objects of one list still to build, depth first: the scene's own list, or an object's children
  // (its layers kept, as its children are read in their scope).
  struct Level {
    std::vector<Layer> layers;
    const Scope* scope;
    YAML::const_iterator next, end;
    SceneObject* parent;
    int depth;
    size_t expandingBefore;  // templates being expanded above this list's objects
  };

  // scene_build.cpp
  void BuildObject(const Scope& outer, const YAML::Node& site, SceneObject& parent, int depth);
  void BuildLayout(SceneObject& o, const ObjectKeys& keys, const SceneObject& parent,
                   const std::string& path);
  void BuildScripts(SceneObject& o, const Found& f, const std::string& path);
  const Sprite* FindSprite(const YAML::Node& n, const Scope& s, const std::string& path) const;
  void BuildImage(SceneObject& o, const YAML::Node& n, const Scope& s, const std::string& path);
  std::string Words(const YAML::Node& n, const Scope& s, const std::string& path) const;
  void BuildText(SceneObject& o, const YAML::Node& n, const Scope& s, const std::string& path);
  void BuildAnimator(SceneObject& o, const YAML::Node& n, const Scope& s, const std::string& path);
  MotionReading Reading(SceneObject& o, const Scope& s, const std::string& path);
  void BuildAudio(SceneObject& o, const YAML::Node& n, const Scope& s, const std::string& path);

  // scene_wiring.cpp
  struct ResolvedTap {
    TapBinding binding;
    bool takesArgument = false;
  };
  void WireAll(SceneExtras& extras);
  SceneObject* ResolvePath(const YAML::Node& n, const SceneDocument* doc, const Params& params,
                           const std::string& path, const ObjRef& self) const;
  SceneObject* RootOf(const ObjRef& ref) const;
  void Wire(PendingScript& p);
  ResolvedTap ResolveTap(const YAML::Node& n, const SceneDocument& doc, const std::string& path,
                         const Params& params, const ObjRef& self = {}) const;
  void BindTap(PendingTap& t);
  void BindShownWhile(PendingShownWhile& w);

  const SceneFiles& files_;
  Engine& engine_;
  const SceneDocument& doc_;
  SceneObject* root_ = nullptr;
  Scope top_{};
  std::vector<Level> levels_;
  bool started_ = false, wired_ = false;
  std::vector<PendingScript> scripts_;
  std::vector<PendingTap> taps_;
  std::vector<PendingShownWhile> shownWhiles_;
  std::vector<std::string> expanding_;  // templates whose objects are being built
  int objects_ = 0;
  std::vector<PendingWatch> watches_;
  std::vector<PendingWatch> tallies_;  // 'counts' and 'picture' of a tally, in `node`
};

}  // namespace engine
