#include "platform/scene_files.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "platform/layout.h"
#include "platform/motion_files.h"
#include "platform/read_file.h"
#include "platform/scene_object.h"
#include "platform/script.h"
#include "platform/yaml_text.h"

namespace engine {
namespace {

struct LoadError {
  std::string message;
};

// Lists a script's declared names: what must be wired, which handlers exist.
class DeclarationLister : public Binder {
 public:
  struct Entry {
    std::string name;
    enum class Kind { kObject, kObjects, kAudio, kSprite, kSprites } kind;
  };
  struct HandlerEntry {
    std::string name;
    HandlerFn fn;
    bool takesArgument;
  };
  std::vector<Entry> fields;
  std::vector<HandlerEntry> handlers;
  void Field(std::string_view n, ObjRef&) override { Add(n, Entry::Kind::kObject); }
  void Field(std::string_view n, std::vector<ObjRef>&) override { Add(n, Entry::Kind::kObjects); }
  void Field(std::string_view n, AudioRef&) override { Add(n, Entry::Kind::kAudio); }
  void Field(std::string_view n, const Sprite*&) override { Add(n, Entry::Kind::kSprite); }
  void Field(std::string_view n, std::vector<const Sprite*>&) override {
    Add(n, Entry::Kind::kSprites);
  }

 protected:
  void AddHandler(std::string_view n, HandlerFn fn, bool arg) override {
    handlers.push_back({std::string(n), std::move(fn), arg});
  }

 private:
  void Add(std::string_view n, Entry::Kind k) { fields.push_back({std::string(n), k}); }
};

}  // namespace

// Builds one scene's objects from its document. Templates are read in place (never copied), so
// every node keeps the file and line it was written at, and messages can point there.
class SceneBuilder {
 public:
  SceneBuilder(const SceneFiles& files, Engine& engine, const SceneFiles::Document& doc)
      : files_(files), engine_(engine), doc_(doc) {}

  void Build(SceneObject& root, SceneExtras& extras) {
    const YAML::Node objects = doc_.root["objects"];
    if (!objects || !objects.IsSequence()) Fail(doc_.root, "", "the scene has no 'objects' list");
    Scope scope{&doc_, nullptr, {}};
    for (const YAML::Node& n : objects) BuildObject(scope, n, root);
    for (PendingScript& p : scripts_) Wire(p);
    for (PendingTap& t : taps_) BindTap(t);
    for (PendingShownWhile& w : shownWhiles_) BindShownWhile(w);
    for (PendingWatch& t : tallies_)
      if (SceneObject* o = t.object.get()) {
        o->tally->counted =
            ResolvePath(t.node["counts"], t.doc, t.params, o->Path(), t.object)->ref();
        o->tally->picture =
            ResolvePath(t.node["picture"], t.doc, t.params, o->Path(), t.object)->ref();
      }
    for (PendingWatch& w : watches_)
      if (SceneObject* o = w.object.get())
        o->motion->Watching(w.clip, w.what) =
            ResolvePath(w.node, w.doc, w.params, o->Path(), w.object)->ref();
    if (const YAML::Node back = doc_.root["back"]) extras.backKey = ResolveTap(back, doc_, "", {});
    if (const YAML::Node open = doc_.root["onOpen"]) {
      if (!open.IsSequence()) Fail(open, "", "'onOpen' must be a list of \"Path:Method\"");
      for (const YAML::Node& n : open) extras.onOpen.push_back(ResolveTap(n, doc_, "", {}));
    }
  }

  static std::string Where(const std::string& file, const YAML::Node& node,
                           const std::string& path) {
    std::string s = file;
    if (node.IsDefined() && node.Mark().line >= 0) {
      s += ':';
      s += std::to_string(node.Mark().line + 1);
    }
    s += ": ";
    if (!path.empty()) s += path + ": ";
    return s;
  }

 private:
  // Parameters of the template being built, with the document each node came from.
  struct Scope {
    const SceneFiles::Document* doc;
    const Scope* outer;
    std::map<std::string, std::string> params;
  };
  struct PendingScript {
    Script* script;
    ObjRef object;
    std::string path;
    YAML::Node entry;  // the script's entry in 'scripts', for messages
    YAML::Node fields;
    const SceneFiles::Document* doc;
    std::map<std::string, std::string> params;
  };
  struct PendingTap {
    ObjRef object;
    std::string path;
    YAML::Node node;
    const SceneFiles::Document* doc;
    std::map<std::string, std::string> params;
  };
  struct PendingShownWhile {
    ObjRef object;
    YAML::Node node;
    const SceneFiles::Document* doc;
    std::map<std::string, std::string> params;
  };
  struct PendingWatch {
    ObjRef object;
    size_t clip;
    YAML::Node node;
    const SceneFiles::Document* doc;
    std::map<std::string, std::string> params;
    Watched what = Watched::kPress;
  };

  [[noreturn]] void Fail(const YAML::Node& node, const std::string& path, const std::string& what,
                         const SceneFiles::Document* doc = nullptr) const {
    throw LoadError{Where((doc ? doc : &doc_)->file, node, path) + what};
  }

  static std::string Substitute(const std::string& s, const std::map<std::string, std::string>& p) {
    if (s.find("${") == std::string::npos) return s;
    std::string out;
    for (size_t i = 0; i < s.size();) {
      if (s.compare(i, 2, "${") == 0) {
        const size_t end = s.find('}', i);
        if (end == std::string::npos) throw LoadError{"a '${' is not closed"};
        const std::string key = s.substr(i + 2, end - i - 2);
        auto it = p.find(key);
        if (it == p.end()) throw LoadError{"template parameter '" + key + "' has no value"};
        out += it->second;
        i = end + 1;
      } else {
        out += s[i++];
      }
    }
    return out;
  }

  std::string Str(const YAML::Node& n, const Scope& scope, const std::string& path) const {
    if (!n.IsScalar()) Fail(n, path, "expected a single value", scope.doc);
    try {
      return Substitute(n.Scalar(), scope.params);
    } catch (const LoadError& e) {
      Fail(n, path, e.message, scope.doc);
    }
  }
  template <class T>
  T As(const YAML::Node& n, const Scope& scope, const std::string& path, const char* what) const {
    const std::string s = Str(n, scope, path);
    try {
      return YAML::Node(s).as<T>();
    } catch (const YAML::Exception&) {
      Fail(n, path, std::string("expected ") + what + ", got '" + s + "'", scope.doc);
    }
  }
  // A number in [lo, hi]: NaN, infinities and absurd values would reach layout and tweens.
  float Number(const YAML::Node& n, const Scope& scope, const std::string& path, const char* what,
               float lo, float hi) const {
    const float v = As<float>(n, scope, path, what);
    if (!std::isfinite(v) || v < lo || v > hi) {
      std::ostringstream range;
      range << "expected " << what << " from " << lo << " to " << hi << ", got '"
            << Str(n, scope, path) << "'";
      Fail(n, path, range.str(), scope.doc);
    }
    return v;
  }
  static constexpr float kMaxCoordinate = 100000;
  Vec2 Pair(const YAML::Node& n, const Scope& scope, const std::string& path,
            float lo = -kMaxCoordinate) const {
    if (!n.IsSequence() || n.size() < 2 || n.size() > 3)
      Fail(n, path, "expected [x, y]", scope.doc);
    return {Number(n[0], scope, path, "a number", lo, kMaxCoordinate),
            Number(n[1], scope, path, "a number", lo, kMaxCoordinate)};
  }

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
  static Found Get(const std::vector<Layer>& layers, const char* key) {
    for (const Layer& l : layers)
      if (const YAML::Node v = l.node[key]) return {v, &l.scope};
    return {};
  }

  void BuildObject(const Scope& outer, const YAML::Node& site, SceneObject& parent, int depth = 1) {
    if (!site.IsMap()) Fail(site, parent.Path(), "an object must be a map of keys", outer.doc);
    if (depth > SceneFiles::kMaxDepth)
      Fail(site, parent.Path(),
           "objects nest more than " + std::to_string(SceneFiles::kMaxDepth) + " levels deep",
           outer.doc);
    if (++objects_ > SceneFiles::kMaxObjects)
      Fail(site, parent.Path(),
           "the scene builds more than " + std::to_string(SceneFiles::kMaxObjects) + " objects",
           outer.doc);
    // Until the object exists, messages name it by the use-site's name when it has a plain one.
    std::string sitePath = parent.Path();
    const YAML::Node siteName = site["name"];
    if (siteName && siteName.IsScalar() && siteName.Scalar().find("${") == std::string::npos)
      sitePath = sitePath.empty() ? siteName.Scalar() : sitePath + "/" + siteName.Scalar();
    std::vector<Layer> layers{{site, outer}};
    // Follow `use:` through templates that use other templates.
    // A template met again, in this chain or among the objects it sits in, would never end.
    const size_t expandingBefore = expanding_.size();
    while (const YAML::Node use = layers.back().node["use"]) {
      const Scope& from = layers.back().scope;
      const std::string name = Str(use, from, sitePath);
      auto it = files_.templates_.find(name);
      if (it == files_.templates_.end())
        Fail(use, sitePath, "no template is named '" + name + "'", from.doc);
      if (std::find(expanding_.begin(), expanding_.end(), name) != expanding_.end())
        Fail(use, sitePath, "template '" + name + "' contains itself", from.doc);
      expanding_.push_back(name);
      const SceneFiles::Template& t = it->second;
      Scope scope{t.doc, nullptr, {}};
      // Defaults first, then what the use-site passes (read in the use-site's own scope).
      if (t.params && t.params.IsMap())
        for (const auto& kv : t.params)
          scope.params[kv.first.Scalar()] = kv.second.IsScalar() ? kv.second.Scalar() : "";
      if (const YAML::Node with = layers.back().node["with"]) {
        if (!with.IsMap()) Fail(with, sitePath, "'with' must be a map", from.doc);
        for (const auto& kv : with) {
          // A misspelt parameter would silently keep its default.
          if (!scope.params.count(kv.first.Scalar()))
            Fail(kv.first, sitePath,
                 "template '" + name + "' has no parameter '" + kv.first.Scalar() + "'", from.doc);
          scope.params[kv.first.Scalar()] = Str(kv.second, from, sitePath);
        }
      }
      layers.push_back({t.object, std::move(scope)});
    }
    static const std::set<std::string> known = {
        "name",     "tag",      "active", "pos",    "size",    "stretch",  "anchor",
        "rotation", "image",    "text",   "button", "trigger", "animator", "audio",
        "scripts",  "children", "use",    "with",   "motion",  "burst",    "tally"};
    for (const Layer& l : layers)
      for (const auto& kv : l.node)
        if (!known.count(kv.first.Scalar()))
          Fail(kv.first, sitePath, "unknown key '" + kv.first.Scalar() + "'", l.scope.doc);

    const Found nameNode = Get(layers, "name");
    if (!nameNode) Fail(site, parent.Path(), "an object needs a 'name'", outer.doc);
    const std::string name = Str(nameNode.node, *nameNode.scope, parent.Path());
    if (name.empty() || name.find('/') != std::string::npos)
      Fail(nameNode.node, parent.Path(), "an object's name must be non-empty and hold no '/'",
           nameNode.scope->doc);
    if (parent.Child(name))
      Fail(nameNode.node, parent.Path(), "two objects here are named '" + name + "'",
           nameNode.scope->doc);
    SceneObject& o = engine_.CreateObject(name, parent);
    const std::string path = o.Path();

    auto flag = [&](const Found& f) { return As<bool>(f.node, *f.scope, path, "true or false"); };
    if (auto f = Get(layers, "tag")) o.set_tag(Str(f.node, *f.scope, path));
    // Set directly: building is not hiding, so observers hear nothing.
    if (auto f = Get(layers, "active")) o.active_ = flag(f);
    if (auto f = Get(layers, "image")) BuildImage(o, f.node, *f.scope, path);
    if (auto f = Get(layers, "text")) BuildText(o, f.node, *f.scope, path);

    Layout& l = o.layout;
    if (auto f = Get(layers, "stretch")) l.stretch = flag(f);
    if (auto f = Get(layers, "size"))
      l.size = Pair(f.node, *f.scope, path, 0);
    else if (o.image && o.image->sprite)
      l.size = {float(o.image->sprite->width), float(o.image->sprite->height)};
    if (auto f = Get(layers, "pos"))
      l.pos = Pair(f.node, *f.scope, path);
    else
      l.pos = {layout::DesignSize(parent).x / 2, layout::DesignSize(parent).y / 2};
    if (auto f = Get(layers, "anchor")) {
      // An edge or a corner: left, right, top, bottom, top-left ... bottom-right, or center.
      const std::string a = Str(f.node, *f.scope, path);
      static const std::map<std::string, Vec2> anchors = {
          {"center", {0, 0}},     {"left", {-1, 0}},        {"right", {1, 0}},
          {"top", {0, -1}},       {"bottom", {0, 1}},       {"top-left", {-1, -1}},
          {"top-right", {1, -1}}, {"bottom-left", {-1, 1}}, {"bottom-right", {1, 1}}};
      const auto it = anchors.find(a);
      if (it == anchors.end())
        Fail(f.node, path,
             "anchor must be center, left, right, top, bottom or a corner such as top-left",
             f.scope->doc);
      l.anchorX = it->second.x;
      l.anchorY = it->second.y;
    }
    if (auto f = Get(layers, "rotation"))
      o.rotation = Quat::FromZDegrees(Number(f.node, *f.scope, path, "degrees", -3600, 3600));
    layout::Apply(o);

    if (auto f = Get(layers, "trigger")) {
      o.trigger = Trigger2D{};
      if (f.node.IsSequence())
        o.trigger->size = Pair(f.node, *f.scope, path, 0);
      else if (!As<bool>(f.node, *f.scope, path, "true or [w, h]"))
        o.trigger.reset();
    }
    if (auto f = Get(layers, "animator")) BuildAnimator(o, f.node, *f.scope, path);
    if (auto f = Get(layers, "audio")) BuildAudio(o, f.node, *f.scope, path);
    if (auto f = Get(layers, "motion")) {
      o.motion.emplace();
      ReadMotion(f.node, Reading(o, *f.scope, path), *o.motion);
    }
    if (auto f = Get(layers, "tally")) {
      if (!f.node.IsMap() || !f.node["counts"] || !f.node["picture"])
        Fail(f.node, path, "a tally is a map with 'counts' and 'picture'", f.scope->doc);
      CheckKeys(f.node, {"counts", "picture"}, "tally", path, f.scope->doc);
      o.tally.emplace();
      tallies_.push_back({o.ref(), 0, f.node, f.scope->doc, f.scope->params});
    }
    if (auto f = Get(layers, "burst")) {
      o.burst.emplace();
      ReadBurst(f.node, Reading(o, *f.scope, path), *o.burst);
    }
    if (auto f = Get(layers, "button")) {
      o.button = Button{};
      if (!f.node.IsMap()) Fail(f.node, path, "a button is a map with 'tap'", f.scope->doc);
      CheckKeys(f.node, {"tap", "arg", "interactable"}, "button", path, f.scope->doc);
      if (auto i = f.node["interactable"])
        o.button->interactable = As<bool>(i, *f.scope, path, "true or false");
      if (f.node["tap"]) taps_.push_back({o.ref(), path, f.node, f.scope->doc, f.scope->params});
    }
    if (auto f = Get(layers, "scripts")) {
      if (!f.node.IsSequence()) Fail(f.node, path, "'scripts' must be a list", f.scope->doc);
      for (const YAML::Node& sn : f.node) {
        if (sn.IsMap()) CheckKeys(sn, {"class", "fields"}, "script", path, f.scope->doc);
        const YAML::Node cls = sn.IsMap() ? sn["class"] : sn;
        if (!cls) Fail(sn, path, "a script needs a 'class'", f.scope->doc);
        const std::string className = Str(cls, *f.scope, path);
        auto script = files_.registry_.Create(className);
        if (!script) Fail(cls, path, "unknown script '" + className + "'", f.scope->doc);
        Script& added = o.AddScript(std::move(script));
        scripts_.push_back({&added, o.ref(), path, sn,
                            sn.IsMap() ? sn["fields"] : YAML::Node(YAML::NodeType::Undefined),
                            f.scope->doc, f.scope->params});
      }
    }
    if (auto f = Get(layers, "children")) {
      if (!f.node.IsSequence()) Fail(f.node, path, "'children' must be a list", f.scope->doc);
      for (const YAML::Node& c : f.node) BuildObject(*f.scope, c, o, depth + 1);
    }
    expanding_.resize(expandingBefore);
  }

  void CheckKeys(const YAML::Node& map, std::initializer_list<const char*> known, const char* what,
                 const std::string& path, const SceneFiles::Document* doc) const {
    for (const auto& kv : map) {
      const std::string k = kv.first.Scalar();
      bool ok = false;
      for (const char* key : known) ok = ok || k == key;
      if (!ok) Fail(kv.first, path, std::string("unknown ") + what + " key '" + k + "'", doc);
    }
  }

  const Sprite* FindSprite(const YAML::Node& n, const Scope& s, const std::string& path) const {
    const std::string name = Str(n, s, path);
    const Sprite* sprite = files_.assets_.FindSprite(name);
    if (!sprite) Fail(n, path, "unknown sprite '" + name + "'", s.doc);
    return sprite;
  }

  void BuildImage(SceneObject& o, const YAML::Node& n, const Scope& s, const std::string& path) {
    o.image = Image{};
    if (n.IsScalar()) {
      o.image->sprite = FindSprite(n, s, path);
      return;
    }
    if (!n.IsMap()) Fail(n, path, "an image is a sprite name or a map", s.doc);
    for (const auto& kv : n) {
      const std::string k = kv.first.Scalar();
      if (k == "sprite")
        o.image->sprite = FindSprite(kv.second, s, path);
      else if (k == "enabled")
        o.image->enabled = As<bool>(kv.second, s, path, "true or false");
      else if (k == "catch")
        o.image->catchesPointer = As<bool>(kv.second, s, path, "true or false");
      else if (k == "copiesCatch")
        o.image->copiesCatchPointer = As<bool>(kv.second, s, path, "true or false");
      else if (k == "tint")
        o.image->tint = ReadColor(kv.second, s, path);
      else if (k == "preload")
        o.image->preload = As<bool>(kv.second, s, path, "true or false");
      else if (k == "reach")
        o.image->reach = Pair(kv.second, s, path);
      else if (k == "shownWhile")
        shownWhiles_.push_back({o.ref(), kv.second, s.doc, s.params});
      else
        Fail(kv.first, path, "unknown image key '" + k + "'", s.doc);
    }
  }

  Color ReadColor(const YAML::Node& n, const Scope& s, const std::string& path) const {
    if (!n.IsSequence() || n.size() < 3)
      Fail(n, path, "a colour is [r, g, b] or [r, g, b, a]", s.doc);
    auto c = [&](size_t i) {
      const int v = As<int>(n[i], s, path, "0..255");
      if (v < 0 || v > 255)
        Fail(n[i], path, "a colour channel is 0..255, got " + std::to_string(v), s.doc);
      return static_cast<uint8_t>(v);
    };
    return {c(0), c(1), c(2), n.size() > 3 ? c(3) : uint8_t{255}};
  }

  // Scene data names a text by its key in the language's table; no words are written in scenes.
  std::string Words(const YAML::Node& n, const Scope& s, const std::string& path) {
    const std::string key = Str(n, s, path);
    if (key.empty()) return key;
    const std::string* words = files_.assets_.texts.Find(key);
    if (!words)
      Fail(n, path,
           "no text '" + key + "' in the table of the language '" +
               files_.assets_.texts.language() + "' (assets/text/)",
           s.doc);
    return *words;
  }

  void BuildText(SceneObject& o, const YAML::Node& n, const Scope& s, const std::string& path) {
    o.text = Text{};
    if (n.IsScalar()) {
      o.text->text = Words(n, s, path);
      return;
    }
    for (const auto& kv : n) {
      const std::string k = kv.first.Scalar();
      if (k == "text")
        o.text->text = Words(kv.second, s, path);
      else if (k == "size")
        o.text->size = static_cast<int>(Number(kv.second, s, path, "a font size", 1, 1000));
      else if (k == "color")
        o.text->color = ReadColor(kv.second, s, path);
      else
        Fail(kv.first, path, "unknown text key '" + k + "'", s.doc);
    }
  }

  void BuildAnimator(SceneObject& o, const YAML::Node& n, const Scope& s, const std::string& path) {
    if (!n.IsMap()) Fail(n, path, "an animator is a map with 'params' and 'states'", s.doc);
    CheckKeys(n, {"params", "tween", "states"}, "animator", path, s.doc);
    Animator a;
    if (auto p = n["params"]) {
      if (!p.IsMap()) Fail(p, path, "animator 'params' must be a map of name: true|false", s.doc);
      for (const auto& kv : p)
        a.params.emplace_back(kv.first.Scalar(), As<bool>(kv.second, s, path, "true or false"));
    }
    if (auto t = n["tween"]) a.tweenSeconds = Number(t, s, path, "seconds", 0, 60);
    if (auto states = n["states"]) {
      if (!states.IsSequence()) Fail(states, path, "animator 'states' must be a list", s.doc);
      for (const YAML::Node& st : states) {
        if (!st.IsMap()) Fail(st, path, "an animator state is a map", s.doc);
        CheckKeys(st, {"when", "sprite", "rotation", "scale", "offset"}, "animator state", path,
                  s.doc);
        AnimatorState state;
        if (auto w = st["when"]) {
          if (!w.IsMap())
            Fail(w, path, "a state's 'when' must be a map of name: true|false", s.doc);
          for (const auto& kv : w) {
            if (!a.HasParam(kv.first.Scalar()))
              Fail(kv.first, path, "animator has no parameter '" + kv.first.Scalar() + "'", s.doc);
            state.when.emplace_back(kv.first.Scalar(),
                                    As<bool>(kv.second, s, path, "true or false"));
          }
        }
        if (auto v = st["sprite"]) state.sprite = FindSprite(v, s, path);
        if (auto v = st["rotation"]) state.rotation = Number(v, s, path, "degrees", -3600, 3600);
        if (auto v = st["scale"]) state.scale = Number(v, s, path, "a scale", 0, 100);
        if (auto v = st["offset"]) state.offset = Pair(v, s, path);
        a.states.push_back(std::move(state));
      }
    }
    // The first frame shows the starting state without a tween.
    if (const AnimatorState* cur = a.Current()) {
      a.rotation = cur->rotation ? *cur->rotation : o.rotation.ZDegrees();
      a.scale = cur->scale.value_or(1.0f);
      a.offset = cur->offset.value_or(Vec2{});
      if (cur->sprite && o.image) o.image->sprite = cur->sprite;
    }
    a.dirty = false;
    o.animator = std::move(a);
  }

  MotionReading Reading(SceneObject& o, const Scope& s, const std::string& path) {
    MotionReading r;
    r.text = [this, &s, path](const YAML::Node& n) { return Str(n, s, path); };
    r.sprite = [this, &s, path](const YAML::Node& n) { return FindSprite(n, s, path); };
    r.fail = [this, &s, path](const YAML::Node& n, const std::string& what) {
      Fail(n, path, what, s.doc);
    };
    r.preset = [this, &s, path](const YAML::Node& n) {
      const std::string name = Str(n, s, path);
      auto it = files_.motions_.find(name);
      if (it == files_.motions_.end()) Fail(n, path, "no motion is named '" + name + "'", s.doc);
      return it->second;
    };
    r.animatorParam = [&o](const std::string& name) {
      return o.animator && o.animator->HasParam(name);
    };
    r.watch = [this, &o, &s](const YAML::Node& n, size_t clip, Watched what) {
      watches_.push_back({o.ref(), clip, n, s.doc, s.params, what});
    };
    return r;
  }

  void BuildAudio(SceneObject& o, const YAML::Node& n, const Scope& s, const std::string& path) {
    auto one = [&](const YAML::Node& an) {
      AudioSource a;
      if (!an.IsMap() || !an["clip"]) Fail(an, path, "an audio source needs a 'clip'", s.doc);
      for (const auto& kv : an) {
        const std::string k = kv.first.Scalar();
        if (k == "name")
          a.name = Str(kv.second, s, path);
        else if (k == "clip") {
          const std::string clip = Str(kv.second, s, path);
          a.clip = files_.assets_.FindClip(clip);
          if (!a.clip) Fail(kv.second, path, "unknown sound clip '" + clip + "'", s.doc);
        } else if (k == "loop")
          a.loop = As<bool>(kv.second, s, path, "true or false");
        else if (k == "volume")
          a.volume = Number(kv.second, s, path, "a volume", 0, 1);
        else if (k == "playOnStart")
          a.playOnStart = As<bool>(kv.second, s, path, "true or false");
        else
          Fail(kv.first, path, "unknown audio key '" + k + "'", s.doc);
      }
      a.id = engine_.NewAudioId();
      o.audio.push_back(std::move(a));
    };
    if (n.IsSequence())
      for (const YAML::Node& an : n) one(an);
    else
      one(n);
  }

  SceneObject* ResolvePath(const YAML::Node& n, const SceneFiles::Document* doc,
                           const std::map<std::string, std::string>& params,
                           const std::string& path, const ObjRef& self) const {
    Scope s{doc, nullptr, params};
    const std::string target = Str(n, s, path);
    if (target == "self") return self.get();
    SceneObject* o = engine_.FindIn(*rootOf(self), target);
    if (!o) Fail(n, path, "the path '" + target + "' names no object", doc);
    return o;
  }
  SceneObject* rootOf(const ObjRef& ref) const {
    SceneObject* o = ref.get();
    while (o && o->parent()) o = o->parent();
    return o ? o : root_;
  }

  void Wire(PendingScript& p) {
    DeclarationLister decl;
    p.script->Bind(decl);
    std::set<std::string> declared;
    for (auto& f : decl.fields) declared.insert(f.name);
    if (p.fields && !p.fields.IsMap()) Fail(p.fields, p.path, "'fields' must be a map", p.doc);
    if (p.fields)
      for (const auto& kv : p.fields)
        if (!declared.count(kv.first.Scalar()))
          Fail(kv.first, p.path,
               p.script->className() + " has no field '" + kv.first.Scalar() + "'", p.doc);
    // Wire through the script's own declaration.
    class Wiring : public Binder {
     public:
      Wiring(SceneBuilder& b, PendingScript& p) : b_(b), p_(p) {}
      void Field(std::string_view n, ObjRef& f) override {
        const YAML::Node v = Value(n);
        f = b_.ResolvePath(v, p_.doc, p_.params, p_.path, p_.object)->ref();
        Wired(n, v, {{v, f.get()}});
      }
      void Field(std::string_view n, std::vector<ObjRef>& f) override {
        const YAML::Node v = List(n);
        f.clear();
        std::vector<std::pair<YAML::Node, SceneObject*>> objects;
        for (const YAML::Node& e : v) {
          f.push_back(b_.ResolvePath(e, p_.doc, p_.params, p_.path, p_.object)->ref());
          objects.emplace_back(e, f.back().get());
        }
        Wired(n, v, std::move(objects));
      }
      void Require(std::string_view n, Needs needs) override {
        if (n != last_.name) return;
        if (last_.node.IsSequence() && last_.node.size() < needs.atLeast)
          b_.Fail(last_.node, p_.path,
                  "field '" + std::string(n) + "' wants at least " + std::to_string(needs.atLeast) +
                      " entries, has " + std::to_string(last_.node.size()),
                  p_.doc);
        if (needs.image)
          for (const auto& [node, o] : last_.objects)
            if (o && !o->image)
              b_.Fail(node, p_.path,
                      "field '" + std::string(n) + "' wants objects with an image, and '" +
                          o->Path() + "' has none",
                      p_.doc);
      }
      void Field(std::string_view n, AudioRef& f) override {
        const YAML::Node v = Value(n);
        Scope s{p_.doc, nullptr, p_.params};
        std::string text = b_.Str(v, s, p_.path);
        std::string source;
        if (auto hash = text.find('#'); hash != std::string::npos) {
          source = text.substr(hash + 1);
          text.resize(hash);
        }
        SceneObject* o =
            text == "self" ? p_.object.get() : b_.engine_.FindIn(*b_.rootOf(p_.object), text);
        if (!o) b_.Fail(v, p_.path, "the path '" + text + "' names no object", p_.doc);
        int index = -1;
        for (size_t i = 0; i < o->audio.size(); ++i)
          if (source.empty() || o->audio[i].name == source) {
            index = static_cast<int>(i);
            break;
          }
        if (index < 0)
          b_.Fail(v, p_.path,
                  "field '" + std::string(n) + "' wants an audio source, and '" + text +
                      (source.empty() ? "' has none" : "' has none named '" + source + "'"),
                  p_.doc);
        f = AudioRef(o->ref(), index);
      }
      void Field(std::string_view n, const Sprite*& f) override {
        Scope s{p_.doc, nullptr, p_.params};
        f = b_.FindSprite(Value(n), s, p_.path);
      }
      void Field(std::string_view n, std::vector<const Sprite*>& f) override {
        Scope s{p_.doc, nullptr, p_.params};
        f.clear();
        const YAML::Node v = List(n);
        for (const YAML::Node& e : v) f.push_back(b_.FindSprite(e, s, p_.path));
        Wired(n, v, {});
      }

     private:
      YAML::Node Value(std::string_view n) {
        const YAML::Node v =
            p_.fields ? p_.fields[std::string(n)] : YAML::Node(YAML::NodeType::Undefined);
        if (!v)
          b_.Fail(p_.entry, p_.path,
                  p_.script->className() + "." + std::string(n) + " is left unwired", p_.doc);
        return v;
      }
      YAML::Node List(std::string_view n) {
        const YAML::Node v = Value(n);
        if (!v.IsSequence())
          b_.Fail(v, p_.path, "field '" + std::string(n) + "' wants a list", p_.doc);
        return v;
      }
      // The field wired last, for the Require() that may follow it.
      void Wired(std::string_view n, const YAML::Node& v,
                 std::vector<std::pair<YAML::Node, SceneObject*>> objects) {
        last_.name = std::string(n);
        last_.node.reset(v);  // rebinds; assigning a YAML::Node would overwrite the document
        last_.objects = std::move(objects);
      }
      struct {
        std::string name;
        YAML::Node node;
        std::vector<std::pair<YAML::Node, SceneObject*>> objects;
      } last_;
      SceneBuilder& b_;
      PendingScript& p_;
    } wiring(*this, p);
    p.script->Bind(wiring);
  }

  TapBinding ResolveTap(const YAML::Node& n, const SceneFiles::Document& doc,
                        const std::string& path, const std::map<std::string, std::string>& params,
                        const ObjRef& self = {}) const {
    Scope s{&doc, nullptr, params};
    const std::string spec = Str(n, s, path);
    const size_t colon = spec.rfind(':');
    if (colon == std::string::npos)
      Fail(n, path, "a tap binding is \"Path:Method\", got '" + spec + "'", &doc);
    const std::string target = spec.substr(0, colon), method = spec.substr(colon + 1);
    SceneObject* o = target == "self" ? self.get() : engine_.FindIn(*rootOf(self), target);
    if (!o) Fail(n, path, "the path '" + target + "' names no object", &doc);
    for (size_t i = 0; i < o->scripts().size(); ++i) {
      DeclarationLister decl;
      o->scripts()[i]->Bind(decl);
      for (auto& h : decl.handlers)
        if (h.name == method) {
          TapBinding b;
          b.target = o->ref();
          b.scriptIndex = static_cast<int>(i);
          b.call = h.fn;
          b.description = spec;
          lastTakesArgument_ = h.takesArgument;
          return b;
        }
    }
    Fail(n, path, "no script on '" + target + "' has a handler '" + method + "'", &doc);
  }

  void BindTap(PendingTap& t) {
    const YAML::Node tap = t.node["tap"];
    TapBinding b = ResolveTap(tap, *t.doc, t.path, t.params, t.object);
    const YAML::Node arg = t.node["arg"];
    if (lastTakesArgument_ && !arg)
      Fail(tap, t.path, "handler '" + b.description + "' takes an object: add 'arg'", t.doc);
    if (!lastTakesArgument_ && arg)
      Fail(arg, t.path, "handler '" + b.description + "' takes no argument", t.doc);
    if (arg) b.argument = ResolvePath(arg, t.doc, t.params, t.path, t.object)->ref();
    t.object->button->onTap = std::move(b);
  }

  // "Path" (drawn while that object shows its image) or "Path#param" (while its animator has
  // that parameter true).
  void BindShownWhile(PendingShownWhile& w) {
    SceneObject& o = *w.object;
    const std::string path = o.Path();
    const std::string text = Str(w.node, Scope{w.doc, nullptr, w.params}, path);
    const size_t hash = text.find('#');
    const std::string target = text.substr(0, hash);
    SceneObject* other = target == "self" ? &o : engine_.FindIn(*rootOf(w.object), target);
    if (!other) Fail(w.node, path, "the path '" + target + "' names no object", w.doc);
    o.image->conditional = true;
    o.image->shownWhile = other->ref();
    if (hash == std::string::npos) return;
    o.image->shownWhileParam = text.substr(hash + 1);
    if (!other->animator || !other->animator->HasParam(o.image->shownWhileParam))
      Fail(w.node, path,
           "'" + target + "' has no animator parameter '" + o.image->shownWhileParam + "'", w.doc);
  }

  const SceneFiles& files_;
  Engine& engine_;
  const SceneFiles::Document& doc_;
  SceneObject* root_ = nullptr;
  std::vector<PendingScript> scripts_;
  std::vector<PendingTap> taps_;
  std::vector<PendingShownWhile> shownWhiles_;
  std::vector<std::string> expanding_;  // templates whose objects are being built
  int objects_ = 0;
  std::vector<PendingWatch> watches_;
  std::vector<PendingWatch> tallies_;  // 'counts' and 'picture' of a tally, in `node`
  mutable bool lastTakesArgument_ = false;

 public:
  void SetRoot(SceneObject& root) { root_ = &root; }
};

namespace {

// Parses one scene file's text, refusing one too big before parsing.
bool Parse(const std::string& text, const std::string& file, YAML::Node* root, std::string* error) {
  if (text.size() > SceneFiles::kMaxFileBytes) {
    *error = file + ": " + std::to_string(text.size()) + " bytes, more than the " +
             std::to_string(SceneFiles::kMaxFileBytes) + " a scene file may hold";
    return false;
  }
  return ParseYaml(text, file, root, error);
}

}  // namespace

bool SceneFiles::LoadManifest(const std::filesystem::path& scenesDir, std::string* error) {
  dir_ = scenesDir;
  const std::string manifest = (scenesDir / "manifest.yaml").string();
  const FileText text = ReadFile(manifest, kMaxFileBytes);
  if (!text) {
    *error = text.error;
    return false;
  }
  YAML::Node m;
  if (!Parse(text.bytes, manifest, &m, error)) return false;
  const YAML::Node scenes = m.IsMap() ? m["scenes"] : YAML::Node(YAML::NodeType::Undefined);
  if (!scenes || !scenes.IsSequence() || scenes.size() == 0) {
    *error = manifest + ": needs a non-empty 'scenes' list";
    return false;
  }
  for (const YAML::Node& s : scenes) {
    if (!s.IsScalar()) {
      *error = SceneBuilder::Where(manifest, s, "") + "a scene entry is a file name";
      return false;
    }
    const std::string file = (scenesDir / s.Scalar()).string();
    const FileText scene = ReadFile(file, kMaxFileBytes);
    if (!scene) {
      *error = SceneBuilder::Where(manifest, s, "") + "the scene file " + scene.error;
      return false;
    }
    if (!AddScene(scene.bytes, file, error)) return false;
  }
  return true;
}

bool SceneFiles::Import(const std::string& file, const std::string& where, std::string* error) {
  for (auto& f : imported_)
    if (f == file) return true;
  imported_.push_back(file);
  auto doc = std::make_unique<Document>();
  doc->file = file;
  const FileText text = ReadFile(file, kMaxFileBytes);
  if (!text) {
    *error = where + "the import " + text.error;
    return false;
  }
  if (!Parse(text.bytes, file, &doc->root, error)) return false;
  return AddDocument(std::move(doc), error);
}

bool SceneFiles::AddScene(const std::string& text, const std::string& file, std::string* error) {
  auto doc = std::make_unique<Document>();
  doc->file = file;
  if (!Parse(text, file, &doc->root, error)) return false;
  if (!doc->root.IsMap() || !doc->root["scene"] || !doc->root["scene"].IsScalar()) {
    *error = file + ": a scene file starts with 'scene: NAME'";
    return false;
  }
  const std::string name = doc->root["scene"].Scalar();
  if (scenes_.count(name)) {
    *error = SceneBuilder::Where(file, doc->root["scene"], "") + "the scene name \"" + name +
             "\" is used twice (also in " + scenes_[name]->file + ")";
    return false;
  }
  const Document* added = doc.get();
  if (!AddDocument(std::move(doc), error)) return false;
  scenes_[name] = added;
  order_.push_back(name);
  return true;
}

bool SceneFiles::AddDocument(std::unique_ptr<Document> doc, std::string* error) {
  const Document* d = doc.get();
  docs_.push_back(std::move(doc));
  if (!d->root.IsMap()) {
    *error = d->file + ": expected a map of keys";
    return false;
  }
  for (const auto& kv : d->root) {
    const std::string k = kv.first.Scalar();
    if (k != "scene" && k != "objects" && k != "imports" && k != "templates" && k != "back" &&
        k != "onOpen" && k != "motions") {
      *error = SceneBuilder::Where(d->file, kv.first, "") + "unknown key '" + k + "'";
      return false;
    }
  }
  if (const YAML::Node imports = d->root["imports"]) {
    if (!imports.IsSequence()) {
      *error = SceneBuilder::Where(d->file, imports, "") + "'imports' must be a list of files";
      return false;
    }
    for (const YAML::Node& i : imports) {
      if (!i.IsScalar()) {
        *error = SceneBuilder::Where(d->file, i, "") + "'imports' must be a list of files";
        return false;
      }
      // Relative to the importing file's folder (the scenes folder for the game's files).
      const std::filesystem::path from = std::filesystem::path(d->file).parent_path();
      const std::filesystem::path named(i.Scalar());
      const std::string file =
          (named.is_absolute() || from.empty() ? named : from / named).lexically_normal().string();
      if (!Import(file, SceneBuilder::Where(d->file, i, ""), error)) return false;
    }
  }
  if (const YAML::Node motions = d->root["motions"]) {
    if (!motions.IsMap()) {
      *error = SceneBuilder::Where(d->file, motions, "") + "'motions' must be a map";
      return false;
    }
    for (const auto& kv : motions) {
      if (!motions_.emplace(kv.first.Scalar(), kv.second).second) {
        *error = SceneBuilder::Where(d->file, kv.first, "") + "a motion named '" +
                 kv.first.Scalar() + "' already exists";
        return false;
      }
    }
  }
  if (const YAML::Node templates = d->root["templates"]) {
    if (!templates.IsMap()) {
      *error = SceneBuilder::Where(d->file, templates, "") + "'templates' must be a map";
      return false;
    }
    for (const auto& kv : templates) {
      const std::string name = kv.first.Scalar();
      const YAML::Node object =
          kv.second.IsMap() ? kv.second["object"] : YAML::Node(YAML::NodeType::Undefined);
      if (!object || !object.IsMap()) {
        *error = SceneBuilder::Where(d->file, kv.second, "") + "template '" + name +
                 "' needs an 'object'";
        return false;
      }
      for (const auto& key : kv.second)
        if (key.first.Scalar() != "object" && key.first.Scalar() != "params") {
          *error = SceneBuilder::Where(d->file, key.first, "") + "unknown template key '" +
                   key.first.Scalar() + "' in '" + name + "'";
          return false;
        }
      if (templates_.count(name)) {
        *error = SceneBuilder::Where(d->file, kv.first, "") + "a template named '" + name +
                 "' already exists";
        return false;
      }
      // A template may have no 'params': keep an empty node, not the lookup's invalid one.
      const YAML::Node params = kv.second["params"];
      templates_[name] =
          Template{d, params ? params : YAML::Node(YAML::NodeType::Undefined), object};
    }
  }
  return true;
}

bool SceneFiles::Has(std::string_view name) const {
  return scenes_.find(name) != scenes_.end();
}

bool SceneFiles::Build(std::string_view name, Engine& engine, SceneObject& root,
                       SceneExtras& extras, std::string* error) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    *error = "no scene is named \"" + std::string(name) + "\"";
    return false;
  }
  SceneBuilder builder(*this, engine, *it->second);
  builder.SetRoot(root);
  try {
    builder.Build(root, extras);
  } catch (const LoadError& e) {
    *error = e.message;
    return false;
  } catch (const YAML::Exception& e) {
    *error = it->second->file + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg;
    return false;
  } catch (const std::bad_alloc&) {
    *error =
        it->second->file + ": scene \"" + std::string(name) + "\" needs more memory than there is";
    return false;
  } catch (const std::exception& e) {
    // Whatever else goes wrong while building, the game keeps the scene it has.
    *error =
        it->second->file + ": scene \"" + std::string(name) + "\" cannot be built: " + e.what();
    return false;
  } catch (...) {
    *error = it->second->file + ": scene \"" + std::string(name) + "\" cannot be built";
    return false;
  }
  return true;
}

}  // namespace engine
