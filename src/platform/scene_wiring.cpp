// Wiring a built scene: once every object exists, the paths that name other objects are resolved
// (scripts' fields, buttons' taps and their arguments, conditional pictures, tallies, what a motion
// watches, the back key and the handlers called when the scene opens).
#include <set>

#include "platform/scene_builder.h"
#include "platform/scene_object.h"
#include "platform/script.h"

namespace engine {
namespace {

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
  // The reference is ignored in these overloads: listing a script's names leaves its fields as
  // they were, so Bind can be run with this binder at any time, also on a script that is already
  // wired.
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

using namespace scene_yaml;

// Works through the lists of pending entries gathered earlier. Each entry carries its own document
// and template parameters, because a path may come from a template in another file than the
// scene's.
void SceneBuilder::WireAll(SceneExtras& extras) {
  for (PendingScript& p : scripts_) Wire(p);
  for (PendingTap& t : taps_) BindTap(t);
  for (PendingShownWhile& w : shownWhiles_) BindShownWhile(w);
  for (PendingWatch& t : tallies_)
    if (SceneObject* o = t.object.get()) {
      o->tally->counted =
          ResolvePath(Key(t.node, "counts"), t.doc, t.params, o->Path(), t.object)->ref();
      o->tally->picture =
          ResolvePath(Key(t.node, "picture"), t.doc, t.params, o->Path(), t.object)->ref();
    }
  for (PendingWatch& w : watches_)
    if (SceneObject* o = w.object.get())
      o->motion->Watching(w.clip, w.what) =
          ResolvePath(w.node, w.doc, w.params, o->Path(), w.object)->ref();
  // The scene's own lines belong to no object, so they are resolved with an empty path, no
  // parameters and no self; their targets are looked up from root_.
  if (const YAML::Node back = Key(doc_.root, "back"))
    extras.backKey = ResolveTap(back, doc_, "", {}).binding;
  if (const YAML::Node open = Key(doc_.root, "onOpen")) {
    if (!open.IsSequence()) Fail(open, "", "'onOpen' must be a list of \"Path:Method\"");
    for (const YAML::Node& n : open) extras.onOpen.push_back(ResolveTap(n, doc_, "", {}).binding);
  }
}

// Template parameters are filled in first, so a parameter may supply the whole path or the word
// 'self'. Other paths start at the top of the tree that holds self, not at self: 'Hud/Score' is
// the child Score of the top-level object Hud. An empty path is refused too, since FindIn gives
// null for the root.
SceneObject* SceneBuilder::ResolvePath(const YAML::Node& n, const SceneDocument* doc,
                                       const Params& params, const std::string& path,
                                       const ObjRef& self) const {
  const Scope s{doc, params};
  const std::string target = Str(n, s, path);
  if (target == "self") return self.get();
  SceneObject* o = engine_.FindIn(*RootOf(self), target);
  if (!o) Fail(n, path, "the path '" + target + "' names no object", doc);
  return o;
}
// Climbs from the object to its topmost ancestor, so paths are looked up in the tree the object
// hangs in, even when that is not root_. A handle that gives no object falls back to root_.
SceneObject* SceneBuilder::RootOf(const ObjRef& ref) const {
  SceneObject* o = ref.get();
  while (o && o->parent()) o = o->parent();
  return o ? o : root_;
}

// Binds the script twice. The first pass only collects the declared names, so that a misspelt key
// under 'fields' is refused; the second writes the resolved objects, sounds and sprites into the
// script. A field that is declared but not given fails in the second pass, in Value.
void SceneBuilder::Wire(PendingScript& p) {
  DeclarationLister decl;
  p.script->Bind(decl);
  std::set<std::string> declared;
  for (auto& f : decl.fields) declared.insert(f.name);
  if (p.fields && !p.fields.IsMap()) Fail(p.fields, p.path, "'fields' must be a map", p.doc);
  if (p.fields)
    for (const auto& kv : p.fields)
      if (!declared.count(kv.first.Scalar()))
        Fail(kv.first, p.path, p.script->className() + " has no field '" + kv.first.Scalar() + "'",
             p.doc);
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
      // Emptied first, so binding replaces whatever the script's list held instead of adding to
      // it.
      f.clear();
      std::vector<std::pair<YAML::Node, SceneObject*>> objects;
      for (const YAML::Node& e : v) {
        f.push_back(b_.ResolvePath(e, p_.doc, p_.params, p_.path, p_.object)->ref());
        objects.emplace_back(e, f.back().get());
      }
      Wired(n, v, std::move(objects));
    }
    // Checks the field recorded by the last Wired call, so a script must declare its needs right
    // after the field. Audio and single sprite fields record nothing, and a name that differs from
    // the recorded one is ignored.
    void Require(std::string_view n, Needs needs) override {
      if (n != last_.name) return;
      // Only lists have a length to check: with atLeast 3, a list of two entries is refused, while
      // a field holding one object passes by.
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
      const Scope s{p_.doc, p_.params};
      std::string text = Str(v, s, p_.path);
      std::string source;
      // 'Hud/Music#loop' splits into the path 'Hud/Music' and the source name 'loop'. The name is
      // copied out before resize cuts it off. With no name, the first audio source on the object
      // is taken.
      if (auto hash = text.find('#'); hash != std::string::npos) {
        source = text.substr(hash + 1);
        text.resize(hash);
      }
      SceneObject* o =
          text == "self" ? p_.object.get() : b_.engine_.FindIn(*b_.RootOf(p_.object), text);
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
      // The reference keeps the source's position in the object's audio list, not its name, so
      // that list must keep its order after wiring.
      f = AudioRef(o->ref(), index);
    }
    void Field(std::string_view n, const Sprite*& f) override {
      const Scope s{p_.doc, p_.params};
      f = b_.FindSprite(Value(n), s, p_.path);
    }
    void Field(std::string_view n, std::vector<const Sprite*>& f) override {
      const Scope s{p_.doc, p_.params};
      f.clear();
      const YAML::Node v = List(n);
      for (const YAML::Node& e : v) f.push_back(b_.FindSprite(e, s, p_.path));
      // No objects are recorded for sprites, so a Require after this field can check only the
      // length of the list.
      Wired(n, v, {});
    }

   private:
    YAML::Node Value(std::string_view n) {
      const YAML::Node v =
          p_.fields ? p_.fields[std::string(n)] : YAML::Node(YAML::NodeType::Undefined);
      // Every declared field must be given. There is no node for a missing one, so the message
      // points at the script's entry instead.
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

// A handler's binding, and whether the handler takes an object (a button's 'arg').
SceneBuilder::ResolvedTap SceneBuilder::ResolveTap(const YAML::Node& n, const SceneDocument& doc,
                                                   const std::string& path, const Params& params,
                                                   const ObjRef& self) const {
  const Scope s{&doc, params};
  const std::string spec = Str(n, s, path);
  // Split at the last colon, so an object's name may hold one: 'Hud/A:B:Open' gives the target
  // 'Hud/A:B' and the method 'Open'.
  const size_t colon = spec.rfind(':');
  if (colon == std::string::npos)
    Fail(n, path, "a tap binding is \"Path:Method\", got '" + spec + "'", &doc);
  const std::string target = spec.substr(0, colon), method = spec.substr(colon + 1);
  SceneObject* o = target == "self" ? self.get() : engine_.FindIn(*RootOf(self), target);
  if (!o) Fail(n, path, "the path '" + target + "' names no object", &doc);
  // Scripts are tried in the order they were added, and the first that declares the handler gets
  // the tap. A fresh lister for each keeps the handlers of one script from being taken for
  // another's.
  for (size_t i = 0; i < o->scripts().size(); ++i) {
    DeclarationLister decl;
    o->scripts()[i]->Bind(decl);
    for (auto& h : decl.handlers)
      if (h.name == method) {
        ResolvedTap r;
        r.binding.target = o->ref();
        r.binding.scriptIndex = static_cast<int>(i);
        r.binding.call = h.fn;
        r.binding.description = spec;
        r.takesArgument = h.takesArgument;
        return r;
      }
  }
  // Nothing is returned after this call, so Fail must leave by throwing.
  Fail(n, path, "no script on '" + target + "' has a handler '" + method + "'", &doc);
}

void SceneBuilder::BindTap(PendingTap& t) {
  const YAML::Node tap = Key(t.node, "tap");
  auto [b, takesArgument] = ResolveTap(tap, *t.doc, t.path, t.params, t.object);
  const YAML::Node arg = Key(t.node, "arg");
  // A mismatch is refused both ways, so a handler that wants an object is not called without one
  // and an 'arg' that would go unused is reported.
  if (takesArgument && !arg)
    Fail(tap, t.path, "handler '" + b.description + "' takes an object: add 'arg'", t.doc);
  if (!takesArgument && arg)
    Fail(arg, t.path, "handler '" + b.description + "' takes no argument", t.doc);
  if (arg) b.argument = ResolvePath(arg, t.doc, t.params, t.path, t.object)->ref();
  t.object->button->onTap = std::move(b);
}

// "Path" (drawn while that object shows its image) or "Path#param" (while its animator has
// that parameter true).
void SceneBuilder::BindShownWhile(PendingShownWhile& w) {
  SceneObject& o = *w.object;
  const std::string path = o.Path();
  const std::string text = Str(w.node, Scope{w.doc, w.params}, path);
  const size_t hash = text.find('#');
  const std::string target = text.substr(0, hash);
  SceneObject* other = target == "self" ? &o : engine_.FindIn(*RootOf(w.object), target);
  if (!other) Fail(w.node, path, "the path '" + target + "' names no object", w.doc);
  o.image->conditional = true;
  o.image->shownWhile = other->ref();
  if (hash == std::string::npos) return;
  o.image->shownWhileParam = text.substr(hash + 1);
  // GetBool answers false for an unknown name, so without this check a misspelt parameter would
  // keep the picture hidden with no message.
  if (!other->animator || !other->animator->HasParam(o.image->shownWhileParam))
    Fail(w.node, path,
         "'" + target + "' has no animator parameter '" + o.image->shownWhileParam + "'", w.doc);
}

}  // namespace engine
