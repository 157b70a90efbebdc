// Building a scene's objects and their components from the scene file; what names other objects
// is kept for the wiring (scene_wiring.cpp), once every object exists.
#include <algorithm>
#include <iterator>
#include <map>

#include "platform/layout.h"
#include "platform/scene_builder.h"
#include "platform/scene_object.h"
#include "platform/script.h"

namespace engine {

using namespace scene_yaml;

// Builds the whole scene in one go by repeating the same steps a caller of BuildPart can spread
// out.
void SceneBuilder::Build(SceneObject& root, SceneExtras& extras) {
  while (!BuildPart(root, extras)) {
  }
}

// Builds at most one object per call and returns true once the scene is built and wired. The walk
// is depth first over an explicit stack, levels_, so it can stop after any object and go on in the
// next call. For a list of A, holding child B, and then C, three calls build A, B and C and return
// false; the fourth finds the stack empty, wires and returns true. The root is taken from the
// first call.
bool SceneBuilder::BuildPart(SceneObject& root, SceneExtras& extras) {
  if (!started_) {
    started_ = true;
    root_ = &root;
    const YAML::Node objects = Key(doc_.root, "objects");
    if (!objects || !objects.IsSequence()) Fail(doc_.root, "", "the scene has no 'objects' list");
    top_ = Scope{&doc_, {}};
    levels_.push_back({{}, &top_, objects.begin(), objects.end(), &root, 1, 0});
  }
  while (!levels_.empty()) {
    Level& level = levels_.back();
    if (level.next == level.end) {
      // What Expand added to expanding_ for the parent stays there while its children are built,
      // and goes only when their list is used up.
      expanding_.resize(level.expandingBefore);
      levels_.pop_back();
      continue;
    }
    const YAML::Node site = *level.next;
    // Moved on before BuildObject, which may push the children's level on the same stack; level is
    // not touched after that call.
    ++level.next;
    BuildObject(*level.scope, site, *level.parent, level.depth);
    return false;
  }
  // Wiring waits until the stack is empty because it looks up objects by name, which may stand
  // anywhere in the scene. The flag keeps a further call from wiring twice.
  if (!wired_) {
    wired_ = true;
    WireAll(extras);
  }
  return true;
}

// Builds one object from its use-site: expands the site into layers, picks a value for each key,
// creates the object, then adds its components. References to other objects are only queued here.
// Children are not built by recursion but left as a new level for BuildPart. The code after each
// Fail relies on it not returning.
void SceneBuilder::BuildObject(const Scope& outer, const YAML::Node& site, SceneObject& parent,
                               int depth) {
  if (!site.IsMap()) Fail(site, parent.Path(), "an object must be a map of keys", outer.doc);
  if (depth > SceneFiles::kMaxDepth)
    Fail(site, parent.Path(),
         "objects nest more than " + std::to_string(SceneFiles::kMaxDepth) + " levels deep",
         outer.doc);
  // Counted before the check, so exactly kMaxObjects objects are accepted and the next one fails.
  if (++objects_ > SceneFiles::kMaxObjects)
    Fail(site, parent.Path(),
         "the scene builds more than " + std::to_string(SceneFiles::kMaxObjects) + " objects",
         outer.doc);
  // Until the object exists, messages name it by the use-site's name when it has a plain one.
  std::string sitePath = parent.Path();
  // Under a parent at Room, the name Door gives Room/Door in messages, while a name holding a ${
  // parameter is not resolved yet and leaves just Room.
  const YAML::Node siteName = Key(site, "name");
  if (siteName && siteName.IsScalar() && siteName.Scalar().find("${") == std::string::npos)
    sitePath = sitePath.empty() ? siteName.Scalar() : sitePath + "/" + siteName.Scalar();
  const size_t expandingBefore = expanding_.size();
  std::vector<Layer> layers = Expand(outer, site, sitePath);
  const ObjectKeys keys = ReadKeys(layers, sitePath);

  const Found nameNode = Get(keys, "name");
  if (!nameNode) Fail(site, parent.Path(), "an object needs a 'name'", outer.doc);
  const std::string name = Str(nameNode.node, *nameNode.scope, parent.Path());
  // The slash joins names into paths, so one inside a name would make the path ambiguous.
  if (name.empty() || name.find('/') != std::string::npos)
    Fail(nameNode.node, parent.Path(), "an object's name must be non-empty and hold no '/'",
         nameNode.scope->doc);
  // Names are unique among siblings, so that a path leads to one object.
  if (parent.Child(name))
    Fail(nameNode.node, parent.Path(), "two objects here are named '" + name + "'",
         nameNode.scope->doc);
  SceneObject& o = engine_.CreateObject(name, parent);
  const std::string path = o.Path();

  if (auto f = Get(keys, "tag")) o.set_tag(Str(f.node, *f.scope, path));
  // Set directly: building is not hiding, so observers hear nothing.
  if (auto f = Get(keys, "active")) o.active_ = As<bool>(f.node, *f.scope, path, "true or false");
  // The order from here on matters. The image comes before the layout, which takes a missing size
  // from its sprite; the layout comes before the animator, which starts from the object's
  // rotation; and the animator comes before the motion, whose reading may ask for the animator's
  // parameters.
  if (auto f = Get(keys, "image")) BuildImage(o, f.node, *f.scope, path);
  if (auto f = Get(keys, "text")) BuildText(o, f.node, *f.scope, path);
  BuildLayout(o, keys, parent, path);

  // Three forms: a [w, h] list sets the size, true keeps the default trigger, and false removes
  // the one just made.
  if (auto f = Get(keys, "trigger")) {
    o.trigger = Trigger2D{};
    if (f.node.IsSequence())
      o.trigger->size = Pair(f.node, *f.scope, path, 0);
    else if (!As<bool>(f.node, *f.scope, path, "true or [w, h]"))
      o.trigger.reset();
  }
  if (auto f = Get(keys, "animator")) BuildAnimator(o, f.node, *f.scope, path);
  if (auto f = Get(keys, "audio")) BuildAudio(o, f.node, *f.scope, path);
  if (auto f = Get(keys, "motion")) {
    o.motion.emplace();
    ReadMotion(f.node, Reading(o, *f.scope, path), *o.motion);
  }
  if (auto f = Get(keys, "tally")) {
    if (!f.node.IsMap() || !Key(f.node, "counts") || !Key(f.node, "picture"))
      Fail(f.node, path, "a tally is a map with 'counts' and 'picture'", f.scope->doc);
    CheckKeys(f.node, {"counts", "picture"}, "tally", path, *f.scope->doc);
    o.tally.emplace();
    // Queued with its document and parameters, so that the wiring can still resolve the node once
    // this scope is gone.
    tallies_.push_back({o.ref(), 0, f.node, f.scope->doc, f.scope->params});
  }
  if (auto f = Get(keys, "burst")) {
    o.burst.emplace();
    ReadBurst(f.node, Reading(o, *f.scope, path), *o.burst);
  }
  if (auto f = Get(keys, "button")) {
    o.button = Button{};
    if (!f.node.IsMap()) Fail(f.node, path, "a button is a map with 'tap'", f.scope->doc);
    CheckKeys(f.node, {"tap", "arg", "interactable"}, "button", path, *f.scope->doc);
    if (auto i = Key(f.node, "interactable"))
      o.button->interactable = As<bool>(i, *f.scope, path, "true or false");
    // A button without 'tap' is still created, but nothing is queued to give it an action.
    if (Key(f.node, "tap")) taps_.push_back({o.ref(), path, f.node, f.scope->doc, f.scope->params});
  }
  if (auto f = Get(keys, "scripts")) BuildScripts(o, f, path);
  if (auto f = Get(keys, "children")) {
    if (!f.node.IsSequence()) Fail(f.node, path, "'children' must be a list", f.scope->doc);
    // Built next, before this object's siblings; the scope points into the layers, which move
    // with their buffer.
    const YAML::Node& children = f.node;
    // The layers move into the level because the children's scope must outlive this call. An empty
    // list is fine: its level is dropped on the next step.
    levels_.push_back({std::move(layers), f.scope, children.begin(), children.end(), &o, depth + 1,
                       expandingBefore});
    return;
  }
  // No children, so nothing more is built inside this object's expansions and they end here
  // instead of when a level is popped.
  expanding_.resize(expandingBefore);
}

// Merges the layers into one value per key; the first layer that has a key wins. With pos in the
// first layer and pos and size in the second, pos comes from the first and size from the second.
// Each value keeps the scope of its own layer, so its parameters and error messages refer to the
// right place. The result points into the layers, which must outlive it.
SceneBuilder::ObjectKeys SceneBuilder::ReadKeys(const std::vector<Layer>& layers,
                                                const std::string& sitePath) const {
  static constexpr std::string_view kKnown[] = {
      "name",     "tag",      "active", "pos",    "size",    "stretch",  "anchor",
      "rotation", "image",    "text",   "button", "trigger", "animator", "audio",
      "scripts",  "children", "use",    "with",   "motion",  "burst",    "tally"};
  ObjectKeys keys;
  for (const Layer& l : layers)
    for (const auto& kv : l.node) {
      const std::string& key = kv.first.Scalar();
      const auto known = std::find(std::begin(kKnown), std::end(kKnown), key);
      // An unknown key is an error even in a layer whose values are all overridden, so a
      // misspelling cannot pass unnoticed.
      if (known == std::end(kKnown))
        Fail(kv.first, sitePath, "unknown key '" + key + "'", l.scope.doc);
      // The name stored is the one from the static table, not the node's own string, so it stays
      // valid whatever happens to the node.
      if (!Get(keys, *known)) keys.emplace_back(*known, Found{kv.second, &l.scope});
    }
  return keys;
}

void SceneBuilder::BuildLayout(SceneObject& o, const ObjectKeys& keys, const SceneObject& parent,
                               const std::string& path) {
  Layout& l = o.layout;
  if (auto f = Get(keys, "stretch")) l.stretch = As<bool>(f.node, *f.scope, path, "true or false");
  // An explicit size wins, then the size of the image's sprite; with neither, the layout's default
  // stays. An animator's starting sprite comes too late to count here.
  if (auto f = Get(keys, "size"))
    l.size = Pair(f.node, *f.scope, path, 0);
  else if (o.image && o.image->sprite)
    l.size = {float(o.image->sprite->width), float(o.image->sprite->height)};
  // Without a position the object sits at half its parent's design size: a parent of 800 by 600
  // gives (400, 300).
  if (auto f = Get(keys, "pos"))
    l.pos = Pair(f.node, *f.scope, path);
  else
    l.pos = {layout::DesignSize(parent).x / 2, layout::DesignSize(parent).y / 2};
  if (auto f = Get(keys, "anchor")) {
    // An edge or a corner: left, right, top, bottom, top-left ... bottom-right, or center.
    const std::string a = Str(f.node, *f.scope, path);
    // Each axis is -1 for left or top, 0 for the middle and 1 for right or bottom, so bottom-left
    // is (-1, 1).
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
  if (auto f = Get(keys, "rotation"))
    o.rotation = Quat::FromZDegrees(Number(f.node, *f.scope, path, "degrees", -3600, 3600));
  // Last, once all the layout fields are set.
  layout::Apply(o);
}

// Creates the scripts in file order; an entry is a plain class name or a map with 'class' and
// 'fields'. The fields are only queued for the wiring, since they may name objects that are not
// built yet.
void SceneBuilder::BuildScripts(SceneObject& o, const Found& f, const std::string& path) {
  if (!f.node.IsSequence()) Fail(f.node, path, "'scripts' must be a list", f.scope->doc);
  for (const YAML::Node& sn : f.node) {
    if (sn.IsMap()) CheckKeys(sn, {"class", "fields"}, "script", path, *f.scope->doc);
    const YAML::Node cls = sn.IsMap() ? Key(sn, "class") : sn;
    if (!cls) Fail(sn, path, "a script needs a 'class'", f.scope->doc);
    const std::string className = Str(cls, *f.scope, path);
    auto script = files_.registry_.Create(className);
    if (!script) Fail(cls, path, "unknown script '" + className + "'", f.scope->doc);
    Script& added = o.AddScript(std::move(script));
    // A script without fields is queued too, with an undefined node in their place.
    scripts_.push_back({&added, o.ref(), path, sn,
                        sn.IsMap() ? Key(sn, "fields") : YAML::Node(YAML::NodeType::Undefined),
                        f.scope->doc, f.scope->params});
  }
}

// Never returns null: an unknown name fails here, at the node that holds it, so callers use the
// result unchecked.
const Sprite* SceneBuilder::FindSprite(const YAML::Node& n, const Scope& s,
                                       const std::string& path) const {
  const std::string name = Str(n, s, path);
  const Sprite* sprite = files_.assets_.FindSprite(name);
  if (!sprite) Fail(n, path, "unknown sprite '" + name + "'", s.doc);
  return sprite;
}

// A plain value is short for a map with only 'sprite'. In a map every key is optional and a
// missing one keeps the default of Image; without a sprite, BuildLayout has no size to borrow.
void SceneBuilder::BuildImage(SceneObject& o, const YAML::Node& n, const Scope& s,
                              const std::string& path) {
  o.image = Image{};
  if (n.IsScalar()) {
    o.image->sprite = FindSprite(n, s, path);
    return;
  }
  if (!n.IsMap()) Fail(n, path, "an image is a sprite name or a map", s.doc);
  CheckKeys(n,
            {"sprite", "enabled", "catch", "copiesCatch", "tint", "preload", "reach", "shownWhile"},
            "image", path, *s.doc);
  auto flag = [&](const char* key, bool& to) {
    if (const YAML::Node v = n[key]) to = As<bool>(v, s, path, "true or false");
  };
  if (const YAML::Node v = Key(n, "sprite")) o.image->sprite = FindSprite(v, s, path);
  flag("enabled", o.image->enabled);
  flag("catch", o.image->catchesPointer);
  flag("copiesCatch", o.image->copiesCatchPointer);
  if (const YAML::Node v = Key(n, "tint")) o.image->tint = ReadColor(v, s, path);
  flag("preload", o.image->preload);
  if (const YAML::Node v = Key(n, "reach")) o.image->reach = Pair(v, s, path);
  // The condition is kept for the wiring, when the objects it depends on exist.
  if (const YAML::Node v = Key(n, "shownWhile"))
    shownWhiles_.push_back({o.ref(), v, s.doc, s.params});
}

// Scene data names a text by its key in the language's table; no words are written in scenes.
std::string SceneBuilder::Words(const YAML::Node& n, const Scope& s,
                                const std::string& path) const {
  const std::string key = Str(n, s, path);
  // An empty key means an empty text on purpose, not a missing entry in the table.
  if (key.empty()) return key;
  const std::string* words = files_.assets_.texts.Find(key);
  if (!words)
    Fail(n, path,
         "no text '" + key + "' in the table of the language '" + files_.assets_.texts.language() +
             "' (assets/text/)",
         s.doc);
  return *words;
}

void SceneBuilder::BuildText(SceneObject& o, const YAML::Node& n, const Scope& s,
                             const std::string& path) {
  o.text = Text{};
  if (n.IsScalar()) {
    o.text->text = Words(n, s, path);
    return;
  }
  CheckKeys(n, {"text", "size", "color"}, "text", path, *s.doc);
  if (const YAML::Node v = Key(n, "text")) o.text->text = Words(v, s, path);
  // The fraction is cut off, so 24.9 becomes 24.
  if (const YAML::Node v = Key(n, "size"))
    o.text->size = static_cast<int>(Number(v, s, path, "a font size", 1, 1000));
  if (const YAML::Node v = Key(n, "color")) o.text->color = ReadColor(v, s, path);
}

// Reads the animator into a local value and moves it into the object only when complete. 'params'
// are read before 'states' whatever their order in the file, because each 'when' is checked
// against the declared names.
void SceneBuilder::BuildAnimator(SceneObject& o, const YAML::Node& n, const Scope& s,
                                 const std::string& path) {
  if (!n.IsMap()) Fail(n, path, "an animator is a map with 'params' and 'states'", s.doc);
  CheckKeys(n, {"params", "tween", "states"}, "animator", path, *s.doc);
  Animator a;
  if (auto p = Key(n, "params")) {
    if (!p.IsMap()) Fail(p, path, "animator 'params' must be a map of name: true|false", s.doc);
    for (const auto& kv : p)
      a.params.emplace_back(kv.first.Scalar(), As<bool>(kv.second, s, path, "true or false"));
  }
  if (auto t = Key(n, "tween")) a.tweenSeconds = Number(t, s, path, "seconds", 0, 60);
  if (auto states = Key(n, "states")) {
    if (!states.IsSequence()) Fail(states, path, "animator 'states' must be a list", s.doc);
    for (const YAML::Node& st : states) {
      if (!st.IsMap()) Fail(st, path, "an animator state is a map", s.doc);
      CheckKeys(st, {"when", "sprite", "rotation", "scale", "offset"}, "animator state", path,
                *s.doc);
      AnimatorState state;
      if (auto w = Key(st, "when")) {
        if (!w.IsMap()) Fail(w, path, "a state's 'when' must be a map of name: true|false", s.doc);
        for (const auto& kv : w) {
          // A misspelled parameter would otherwise leave a condition that nothing can ever switch.
          if (!a.HasParam(kv.first.Scalar()))
            Fail(kv.first, path, "animator has no parameter '" + kv.first.Scalar() + "'", s.doc);
          state.when.emplace_back(kv.first.Scalar(), As<bool>(kv.second, s, path, "true or false"));
        }
      }
      // A key left out stays unset in the state, which is different from giving it zero; the
      // starting pose below relies on that.
      if (auto v = Key(st, "sprite")) state.sprite = FindSprite(v, s, path);
      if (auto v = Key(st, "rotation")) state.rotation = Number(v, s, path, "degrees", -3600, 3600);
      if (auto v = Key(st, "scale")) state.scale = Number(v, s, path, "a scale", 0, 100);
      if (auto v = Key(st, "offset")) state.offset = Pair(v, s, path);
      a.states.push_back(std::move(state));
    }
  }
  // The first frame shows the starting state without a tween.
  if (const AnimatorState* cur = a.Current()) {
    // What the starting state leaves open falls back to the object's own rotation, a scale of 1
    // and no offset. An object turned by 30 degrees thus starts at 30 unless the state says
    // otherwise.
    a.rotation = cur->rotation ? *cur->rotation : o.rotation.ZDegrees();
    a.scale = cur->scale.value_or(1.0f);
    a.offset = cur->offset.value_or(Vec2{});
    // The state's sprite replaces the one from 'image', but an object without an image does not
    // gain one.
    if (cur->sprite && o.image) o.image->sprite = cur->sprite;
  }
  a.dirty = false;
  o.animator = std::move(a);
}

// Packs the scene's lookups into callbacks, so that ReadMotion and ReadBurst can resolve
// parameters, sprites and presets and report errors without knowing the builder. The callbacks
// hold the object and the scope by reference and must not be kept beyond the reading; the path is
// copied.
MotionReading SceneBuilder::Reading(SceneObject& o, const Scope& s, const std::string& path) {
  MotionReading r;
  r.text = [&s, path](const YAML::Node& n) { return Str(n, s, path); };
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
  // Looks at the animator when asked, so it must already be built; without one, every name is
  // refused.
  r.animatorParam = [&o](const std::string& name) {
    return o.animator && o.animator->HasParam(name);
  };
  // The watched object may not exist yet, so the clip's index and the node wait for the wiring.
  r.watch = [this, &o, &s](const YAML::Node& n, size_t clip, Watched what) {
    watches_.push_back({o.ref(), clip, n, s.doc, s.params, what});
  };
  return r;
}

// Accepts one source as a map or several as a list; an empty list adds none. A missing or unknown
// clip fails the build instead of leaving a silent source.
void SceneBuilder::BuildAudio(SceneObject& o, const YAML::Node& n, const Scope& s,
                              const std::string& path) {
  auto one = [&](const YAML::Node& an) {
    AudioSource a;
    if (!an.IsMap() || !Key(an, "clip")) Fail(an, path, "an audio source needs a 'clip'", s.doc);
    CheckKeys(an, {"name", "clip", "loop", "volume", "playOnStart"}, "audio", path, *s.doc);
    if (const YAML::Node v = Key(an, "name")) a.name = Str(v, s, path);
    const YAML::Node clip = Key(an, "clip");
    const std::string clipName = Str(clip, s, path);
    a.clip = files_.assets_.FindClip(clipName);
    if (!a.clip) Fail(clip, path, "unknown sound clip '" + clipName + "'", s.doc);
    if (const YAML::Node v = Key(an, "loop")) a.loop = As<bool>(v, s, path, "true or false");
    if (const YAML::Node v = Key(an, "volume")) a.volume = Number(v, s, path, "a volume", 0, 1);
    if (const YAML::Node v = Key(an, "playOnStart"))
      a.playOnStart = As<bool>(v, s, path, "true or false");
    // Each source gets its own id from the engine, so two sources with the same clip on one object
    // can be told apart.
    a.id = engine_.NewAudioId();
    o.audio.push_back(std::move(a));
  };
  if (n.IsSequence())
    for (const YAML::Node& an : n) one(an);
  else
    one(n);
}

}  // namespace engine
