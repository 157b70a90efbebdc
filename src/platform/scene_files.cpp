// The scene files: the manifest, each file and the files it imports, their templates and motion
// presets, checked when the game starts; a template's use-site expanded into layers; and a scene
// built on request (scene_build.cpp, scene_wiring.cpp), its failure a message instead of a crash.
#include "platform/scene_files.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "platform/read_file.h"
#include "platform/scene_builder.h"

namespace engine {

using namespace scene_yaml;

// Layer 0 is always the use-site, and each `use:` adds one layer behind it, so a search from the
// front finds the use-site's keys first. A button that uses `card`, which itself uses `panel`,
// gives three layers: the button, card's object, panel's object. Fail throws, so a chain that
// cannot be followed returns no layers.
std::vector<SceneBuilder::Layer> SceneBuilder::Expand(const Scope& outer, const YAML::Node& site,
                                                      const std::string& sitePath) {
  std::vector<Layer> layers{{site, outer}};
  // Follow `use:` through templates that use other templates.
  // A template met again, in this chain or among the objects it sits in, would never end.
  while (const YAML::Node use = Key(layers.back().node, "use")) {
    // This refers into `layers`, so it holds only until the push_back at the end of the pass,
    // which may move the vector's storage. The next pass binds it again.
    const Scope& from = layers.back().scope;
    const std::string name = Str(use, from, sitePath);
    auto it = files_.templates_.find(name);
    if (it == files_.templates_.end())
      Fail(use, sitePath, "no template is named '" + name + "'", from.doc);
    if (std::find(expanding_.begin(), expanding_.end(), name) != expanding_.end())
      Fail(use, sitePath, "template '" + name + "' contains itself", from.doc);
    // The name stays in expanding_ after the return, so that objects built inside this template
    // are checked against it too.
    expanding_.push_back(name);
    const SceneFiles::Template& t = it->second;
    // The scope starts with no parameters, so a template's nodes see only what the template
    // declares, not the parameters of the scope that uses it.
    Scope scope{t.doc, {}};
    // Defaults first, then what the use-site passes (read in the use-site's own scope).
    if (t.params && t.params.IsMap())
      for (const auto& kv : t.params)
        scope.params[kv.first.Scalar()] = kv.second.IsScalar() ? kv.second.Scalar() : "";
    if (const YAML::Node with = Key(layers.back().node, "with")) {
      if (!with.IsMap()) Fail(with, sitePath, "'with' must be a map", from.doc);
      for (const auto& kv : with) {
        // A misspelt parameter would silently keep its default.
        if (!scope.params.count(kv.first.Scalar()))
          Fail(kv.first, sitePath,
               "template '" + name + "' has no parameter '" + kv.first.Scalar() + "'", from.doc);
        // With defaults `title: Hello, size: 2` and a use-site passing `title: Bye`, the scope
        // ends as title Bye, size 2.
        scope.params[kv.first.Scalar()] = Str(kv.second, from, sitePath);
      }
    }
    layers.push_back({t.object, std::move(scope)});
  }
  return layers;
}

// Queues every scene of the manifest in later_, then reads either the first one or all of them.
// With launchSceneOnly the rest stay queued until Ready asks for a scene not yet read, so mistakes
// in those files show up only then.
bool SceneFiles::LoadManifest(const std::filesystem::path& scenesDir, std::string* error,
                              bool launchSceneOnly) {
  dir_ = scenesDir;
  const std::string manifest = (scenesDir / "manifest.yaml").string();
  const FileText text = ReadFile(manifest, kMaxFileBytes);
  if (!text) {
    *error = text.error;
    return false;
  }
  YAML::Node m;
  if (!ParseSceneText(text.bytes, manifest, &m, error)) return false;
  // Only a map is looked into, as yaml-cpp throws when a scalar is subscripted. Anything else
  // falls through to the message below.
  const YAML::Node scenes = m.IsMap() ? m["scenes"] : YAML::Node(YAML::NodeType::Undefined);
  if (!scenes || !scenes.IsSequence() || scenes.size() == 0) {
    *error = manifest + ": needs a non-empty 'scenes' list";
    return false;
  }
  for (const YAML::Node& s : scenes) {
    if (!s.IsScalar()) {
      *error = Where(manifest, s, "") + "a scene entry is a file name";
      return false;
    }
    // The manifest position is kept as text beside the path, since the file may be read long after
    // this node is gone.
    later_.push_back({(scenesDir / s.Scalar()).string(), Where(manifest, s, "")});
  }
  return LoadLater(error, launchSceneOnly ? 1 : later_.size());
}

bool SceneFiles::LoadLater(std::string* error, size_t count) {
  // In the manifest's order, as if read at once: a file may use what an earlier one imported.
  const size_t n = std::min(count, later_.size());
  for (size_t i = 0; i < n; ++i) {
    const FileText scene = ReadFile(later_[i].file, kMaxFileBytes);
    if (!scene) {
      *error = later_[i].where + "the scene file " + scene.error;
      return false;
    }
    if (!AddScene(scene.bytes, later_[i].file, error)) return false;
  }
  // Reached only when all n files were added. After a failure the queue stays whole although its
  // earlier scenes are already registered, and reading those again would report their names as
  // used twice.
  later_.erase(later_.begin(), later_.begin() + std::ptrdiff_t(n));
  return true;
}

// A file counts as imported once per SceneFiles, however many scenes name it. The comparison is on
// the path's text, so callers pass it normalized.
bool SceneFiles::Import(const std::string& file, const std::string& where, std::string* error) {
  for (auto& f : imported_)
    if (f == file) return true;
  // Recorded before the file is read, so that two files importing each other end: the second
  // request finds the name and returns true.
  imported_.push_back(file);
  auto doc = std::make_unique<Document>();
  doc->file = file;
  const FileText text = ReadFile(file, kMaxFileBytes);
  if (!text) {
    *error = where + "the import " + text.error;
    return false;
  }
  if (!ParseSceneText(text.bytes, file, &doc->root, error)) return false;
  return AddDocument(std::move(doc), error);
}

bool SceneFiles::AddScene(const std::string& text, const std::string& file, std::string* error) {
  auto doc = std::make_unique<Document>();
  doc->file = file;
  if (!ParseSceneText(text, file, &doc->root, error)) return false;
  if (!doc->root.IsMap() || !doc->root["scene"] || !doc->root["scene"].IsScalar()) {
    *error = file + ": a scene file starts with 'scene: NAME'";
    return false;
  }
  const std::string name = doc->root["scene"].Scalar();
  if (scenes_.count(name)) {
    *error = Where(file, doc->root["scene"], "") + "the scene name \"" + name +
             "\" is used twice (also in " + scenes_[name]->file + ")";
    return false;
  }
  // The plain pointer is taken before the document is moved away. It stays good because docs_ owns
  // the document on the heap.
  const Document* added = doc.get();
  if (!AddDocument(std::move(doc), error)) return false;
  // The name is registered only after the document and its imports were accepted, so a scene that
  // failed to load is never found by Has.
  scenes_[name] = added;
  order_.push_back(name);
  return true;
}

// Takes ownership first, then registers imports, motions and templates in that order. Imports
// recurse through Import back to here and may grow docs_, but `d` stays valid because only the
// owning pointers move. If A imports B and both define a template `card`, B's is registered first
// and the message points at A's.
bool SceneFiles::AddDocument(std::unique_ptr<Document> doc, std::string* error) {
  const Document* d = doc.get();
  docs_.push_back(std::move(doc));
  if (!d->root.IsMap()) {
    *error = d->file + ": expected a map of keys";
    return false;
  }
  if (const YAML::Node k = UnknownKey(
          d->root, {"scene", "objects", "imports", "templates", "back", "onOpen", "motions"})) {
    *error = Where(d->file, k, "") + "unknown key '" + k.Scalar() + "'";
    return false;
  }
  if (const YAML::Node imports = d->root["imports"]) {
    if (!imports.IsSequence()) {
      *error = Where(d->file, imports, "") + "'imports' must be a list of files";
      return false;
    }
    for (const YAML::Node& i : imports) {
      if (!i.IsScalar()) {
        *error = Where(d->file, i, "") + "'imports' must be a list of files";
        return false;
      }
      // Relative to the importing file's folder (the scenes folder for the game's files).
      const std::filesystem::path from = std::filesystem::path(d->file).parent_path();
      const std::filesystem::path named(i.Scalar());
      // An import of `../shared/ui.yaml` in `scenes/menu.yaml` becomes `shared/ui.yaml`.
      // Normalizing lets Import recognize the same file when it is written in different ways.
      const std::string file =
          (named.is_absolute() || from.empty() ? named : from / named).lexically_normal().string();
      if (!Import(file, Where(d->file, i, ""), error)) return false;
    }
  }
  if (const YAML::Node motions = d->root["motions"]) {
    if (!motions.IsMap()) {
      *error = Where(d->file, motions, "") + "'motions' must be a map";
      return false;
    }
    for (const auto& kv : motions) {
      // Motion names are shared by all loaded files. emplace leaves an existing entry alone and
      // reports false, which makes a duplicate an error instead of a silent replacement.
      if (!motions_.emplace(kv.first.Scalar(), kv.second).second) {
        *error = Where(d->file, kv.first, "") + "a motion named '" + kv.first.Scalar() +
                 "' already exists";
        return false;
      }
    }
  }
  if (const YAML::Node templates = d->root["templates"]) {
    if (!templates.IsMap()) {
      *error = Where(d->file, templates, "") + "'templates' must be a map";
      return false;
    }
    for (const auto& kv : templates) {
      const std::string name = kv.first.Scalar();
      const YAML::Node object =
          kv.second.IsMap() ? kv.second["object"] : YAML::Node(YAML::NodeType::Undefined);
      if (!object || !object.IsMap()) {
        *error = Where(d->file, kv.second, "") + "template '" + name + "' needs an 'object'";
        return false;
      }
      if (const YAML::Node k = UnknownKey(kv.second, {"object", "params"})) {
        *error =
            Where(d->file, k, "") + "unknown template key '" + k.Scalar() + "' in '" + name + "'";
        return false;
      }
      if (templates_.count(name)) {
        *error = Where(d->file, kv.first, "") + "a template named '" + name + "' already exists";
        return false;
      }
      // A template may have no 'params': keep an empty node, not the lookup's invalid one.
      const YAML::Node params = kv.second["params"];
      // The document is stored with the template so that Expand can read its nodes, and report
      // mistakes in them, against the file they were written in.
      templates_[name] =
          Template{d, params ? params : YAML::Node(YAML::NodeType::Undefined), object};
    }
  }
  return true;
}

// Knows only the scenes read so far; one still queued in later_ answers false.
bool SceneFiles::Has(std::string_view name) const {
  return scenes_.find(name) != scenes_.end();
}

// The first request for an unread scene reads the whole queue, not just that scene's file. A
// failure is kept in readError_ and stops further attempts, while scenes added before it still
// count as ready.
bool SceneFiles::Ready(std::string_view name) {
  if (!Has(name) && !later_.empty() && readError_.empty()) LoadLater(&readError_);
  return Has(name);
}

// A scene's builder, a part at a time; what goes wrong is a message instead of a crash.
class SceneFiles::Parts : public SceneBuildParts {
 public:
  // An unknown name leaves builder_ empty, which the first Step reports. The files, engine, root
  // and extras are held by reference and must outlive this object.
  Parts(const SceneFiles& files, std::string_view name, Engine& engine, SceneObject& root,
        SceneExtras& extras)
      : name_(name), root_(root), extras_(extras) {
    auto it = files.scenes_.find(name);
    if (it == files.scenes_.end()) return;
    doc_ = it->second;
    builder_.emplace(files, engine, *doc_);
  }

  Result Step(std::string* error) override {
    if (!builder_) {
      *error = "no scene is named \"" + name_ + "\"";
      return Result::kFailed;
    }
    const std::string& file = doc_->file;
    try {
      return builder_->BuildPart(root_, extras_) ? Result::kDone : Result::kMore;
    } catch (const LoadError& e) {
      *error = e.message;
    } catch (const YAML::Exception& e) {
      *error = file + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg;
    } catch (const std::bad_alloc&) {
      *error = file + ": scene \"" + name_ + "\" needs more memory than there is";
    } catch (const std::exception& e) {
      // Whatever else goes wrong while building, the game keeps the scene it has.
      *error = file + ": scene \"" + name_ + "\" cannot be built: " + e.what();
    } catch (...) {
      *error = file + ": scene \"" + name_ + "\" cannot be built";
    }
    return Result::kFailed;
  }

 private:
  std::string name_;
  SceneObject& root_;
  SceneExtras& extras_;
  const Document* doc_ = nullptr;
  std::optional<SceneBuilder> builder_;
};

// Never returns null: a wrong scene name also gives an object, whose first Step fails with the
// message.
std::unique_ptr<SceneBuildParts> SceneFiles::StartBuild(std::string_view name, Engine& engine,
                                                        SceneObject& root, SceneExtras& extras) {
  return std::make_unique<Parts>(*this, name, engine, root, extras);
}

// Runs the same steps as StartBuild's object, back to back, so both ways build and fail alike.
bool SceneFiles::Build(std::string_view name, Engine& engine, SceneObject& root,
                       SceneExtras& extras, std::string* error) {
  Parts parts(*this, name, engine, root, extras);
  SceneBuildParts::Result r;
  do {
    r = parts.Step(error);
  } while (r == SceneBuildParts::Result::kMore);
  return r == SceneBuildParts::Result::kDone;
}

}  // namespace engine
