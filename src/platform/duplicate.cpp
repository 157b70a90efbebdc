// Duplicating an object: its subtree, each component copied as its type says (components.h), each
// script made afresh by its class's factory and given the same wiring, with references into the
// copied subtree pointing at the copies.
#include <unordered_map>

#include "platform/engine.h"

namespace engine {
namespace {

// Slot index in the high 32 bits and generation in the low 32, so two different ids never share a
// key: slot 2, generation 3 gives 0x0000000200000003.
uint64_t Key(ObjectTable::Id id) {
  return (uint64_t{id.index} << 32) | id.generation;
}

// A script's wired fields, reached through its own declaration, so no script needs a clone method.
class FieldCollector : public Binder {
 public:
  // These point into the bound script's own members, in the order its Bind names them, so they
  // serve only while that script lives.
  std::vector<ObjRef*> objects;
  std::vector<std::vector<ObjRef>*> objectLists;
  std::vector<AudioRef*> audio;
  std::vector<const Sprite**> sprites;
  std::vector<std::vector<const Sprite*>*> spriteLists;
  void Field(std::string_view, ObjRef& f) override { objects.push_back(&f); }
  void Field(std::string_view, std::vector<ObjRef>& f) override { objectLists.push_back(&f); }
  void Field(std::string_view, AudioRef& f) override { audio.push_back(&f); }
  void Field(std::string_view, const Sprite*& f) override { sprites.push_back(&f); }
  void Field(std::string_view, std::vector<const Sprite*>& f) override {
    spriteLists.push_back(&f);
  }
};

// The comma fold runs left to right over the tuple, and overload resolution picks the
// CopyComponent for each element's type.
template <class To, class From, size_t... I>
void CopyComponents(To to, From from, Engine& engine, std::index_sequence<I...>) {
  (CopyComponent(std::get<I>(to), std::get<I>(from), engine), ...);
}

}  // namespace

void CopyComponent(std::optional<Image>& to, const std::optional<Image>& from, Engine&) {
  to = from;
  // The copy's flag comes from the original's copiesCatchPointer, so it can differ from the
  // original's own catchesPointer.
  if (to) to->catchesPointer = from->copiesCatchPointer;
}

void CopyComponent(std::vector<AudioSource>& to, const std::vector<AudioSource>& from,
                   Engine& engine) {
  to = from;
  // A plain copy would leave both sources with one id, so each copied source takes a fresh one.
  for (AudioSource& a : to) a.id = engine.NewAudioId();
}

SceneObject& Engine::Duplicate(const SceneObject& original, SceneObject& parent) {
  std::unordered_map<uint64_t, ObjRef> remap;  // original object -> its copy
  struct PendingScript {
    const Script* from;
    Script* to;
  };
  // Wiring waits until the whole subtree is copied, since a field may name an object that is
  // copied after its script.
  std::vector<PendingScript> scripts;
  std::vector<SceneObject*> taps;

  auto copy = [&](auto& self, const SceneObject& from, SceneObject& into) -> SceneObject& {
    SceneObject& to = CreateObject(from.name(), into);
    remap[Key(from.ref().id())] = to.ref();
    to.set_tag(from.tag());
    to.active_ = from.active_;
    to.localPosition = from.localPosition;
    to.rotation = from.rotation;
    to.size = from.size;
    to.layout = from.layout;
    using Components = decltype(to.components());
    CopyComponents(to.components(), from.components(), *this,
                   std::make_index_sequence<std::tuple_size_v<Components>>{});
    // A class whose factory returns null leaves no script on the copy.
    for (auto& s : from.scripts())
      if (auto made = s->NewOfSameClass())
        scripts.push_back({s.get(), &to.AddScript(std::move(made))});
    if (to.button && to.button->onTap) taps.push_back(&to);
    for (auto& c : from.children())
      if (!c->destroyed()) self(self, *c, to);
    return to;
  };
  SceneObject& result = copy(copy, original, parent);

  // A reference outside the subtree is not in the map and comes back unchanged, as does one that
  // is none: its generation is 0, which no copied object has.
  auto mapped = [&](ObjRef r) {
    auto it = remap.find(Key(r.id()));
    return it == remap.end() ? r : it->second;
  };
  for (auto& p : scripts) {
    FieldCollector a, b;
    // Bind takes its fields by non-const reference, hence the cast; the original's are only read
    // here.
    const_cast<Script*>(p.from)->Bind(a);
    p.to->Bind(b);
    // Fields pair up by position, which relies on both scripts declaring the same ones in the same
    // order.
    for (size_t i = 0; i < a.objects.size(); ++i) *b.objects[i] = mapped(*a.objects[i]);
    for (size_t i = 0; i < a.objectLists.size(); ++i) {
      b.objectLists[i]->clear();
      for (ObjRef r : *a.objectLists[i]) b.objectLists[i]->push_back(mapped(r));
    }
    for (size_t i = 0; i < a.audio.size(); ++i)
      *b.audio[i] = AudioRef(mapped(a.audio[i]->object()), a.audio[i]->index());
    for (size_t i = 0; i < a.sprites.size(); ++i) *b.sprites[i] = *a.sprites[i];
    for (size_t i = 0; i < a.spriteLists.size(); ++i) *b.spriteLists[i] = *a.spriteLists[i];
  }
  for (SceneObject* to : taps) {
    // The binding still names the original's objects; remapped, a tap on the copy reaches the
    // copied target.
    TapBinding& t = *to->button->onTap;
    t.target = mapped(t.target);
    t.argument = mapped(t.argument);
  }
  return result;
}

}  // namespace engine
