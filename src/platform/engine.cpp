#include "platform/engine.h"

#include <algorithm>
#include <unordered_map>

#include "platform/layout.h"

namespace engine {
namespace {

uint64_t Key(ObjectTable::Id id) {
  return (uint64_t{id.index} << 32) | id.generation;
}

// Tree order: parent before children, children in sibling order. This is also drawing order.
template <class F>
void Walk(SceneObject& o, F&& f) {
  f(o);
  for (size_t i = 0; i < o.children().size(); ++i) Walk(*o.children()[i], f);
}

}  // namespace

Engine::Engine(Device& device, const AssetCatalog& assets, SceneSource& scenes)
    : device_(device), assets_(assets), scenes_(scenes) {
  root_ = std::make_unique<SceneObject>(*this, "");
}

Engine::~Engine() {
  routines_.clear();
  doomed_.clear();
  root_->MarkDestroyed();
  root_.reset();
}

// ---------------------------------------------------------------------------------------------
// One frame. Scripts rely on this order; it is the only place that decides it.
//  1. Advance game time and read input: every wait below is measured in this time.
//  2. Pointer events, in the order they happened: press to the topmost object that catches the
//     pointer, release to the object that was pressed, a tap when a press and its release fall on
//     the same interactable button. Input first, so this frame's hooks see its effects.
//  3. Trigger contacts that began since the last frame, both bodies told once per contact.
//  4. Start() of every script that became active and never had it, in tree order, so that a
//     script is set up before its first Update().
//  5. Update() of every active script, in tree order.
//  6. Timed routines whose wait is over, in the order they were started; never in the frame that
//     started them, even for a wait of 0, so a routine always lets one frame be seen.
//  7. End of frame: free what was destroyed (handles already read none), then carry out a
//     pending scene load, so nothing earlier in the frame meets a half-gone scene. A quit ends
//     the loop after this frame.
//  8. Motion, which only changes how things are drawn, catches up with what the frame showed.
// Every list walked here is a snapshot: what is destroyed meanwhile is skipped, what is created
// meanwhile joins in the next frame.
// ---------------------------------------------------------------------------------------------
void Engine::Step(double dt) {
  ++frame_;
  time_ += dt;
  AdvanceAnimators(dt);
  primaryPressed_ = false;
  events_.clear();
  device_.TakePointerEvents(events_);

  DeliverPointerEvents();
  DeliverContacts();
  StartScripts();
  if (!sceneOpened_) {
    sceneOpened_ = true;
    const auto onOpen = extras_.onOpen;
    for (const TapBinding& b : onOpen) Tap(b);
  }
  UpdateScripts();
  RunRoutines();
  FinishFrame();
  motion_.Advance(*this, dt);
}

bool Engine::OpenScene(std::string_view name, std::string* error) {
  return ReplaceScene(name, error);
}

void Engine::LoadScene(std::string_view name, std::function<void()> onFailed) {
  pendingLoad_ = std::string(name);
  pendingLoadFailed_ = std::move(onFailed);
}

std::shared_ptr<const SceneLoad> Engine::LoadSceneAsync(std::string_view name) {
  // The build itself takes a few milliseconds, so it is done at the end of the next frame rather
  // than on a thread; the caller sees the same contract: poll `done`, and the scene replaces this
  // one.
  pendingAsync_ = std::make_shared<SceneLoad>();
  pendingAsync_->name = std::string(name);
  asyncFrame_ = frame_;
  return pendingAsync_;
}

void Engine::Quit() {
  if (!quit_ && observer_) observer_->OnQuit();
  quit_ = true;
  // The game is gone at once, and so is every sound of it (but a click that answers the tap).
  Walk(*root_, [](SceneObject& o) { o.StopSounds(); });
}

void Engine::Log(std::string_view line) {
  device_.Log(line);
  if (observer_) observer_->OnLog(line);
}

SceneObject* Engine::FindIn(const SceneObject& root, std::string_view path) {
  const SceneObject* o = &root;
  while (o && !path.empty()) {
    const size_t slash = path.find('/');
    o = o->Child(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return o == &root ? nullptr : const_cast<SceneObject*>(o);
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  // Hidden subtrees hold no active object, so the walk does not descend into them.
  auto visit = [&](auto& self, SceneObject& o) -> void {
    if (found || !o.activeSelf() || o.destroyed()) return;
    if (&o != root_.get() && o.tag() == tag) {
      found = &o;
      return;
    }
    for (auto& c : o.children()) self(self, *c);
  };
  visit(visit, *root_);
  return found;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> all;
  auto visit = [&](auto& self, SceneObject& o) -> void {
    if (!o.activeSelf() || o.destroyed()) return;
    if (&o != root_.get() && o.tag() == tag) all.push_back(&o);
    for (auto& c : o.children()) self(self, *c);
  };
  visit(visit, *root_);
  return all;
}

SceneObject& Engine::CreateObject(std::string name, SceneObject& parent) {
  return parent.AdoptChild(std::make_unique<SceneObject>(*this, std::move(name)));
}

namespace {

// Copies a script's wired fields through its own declaration, so no script needs a clone method.
class FieldCollector : public Binder {
 public:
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

}  // namespace

SceneObject& Engine::Duplicate(const SceneObject& original, SceneObject& parent) {
  std::unordered_map<uint64_t, ObjRef> remap;  // original object -> its copy
  struct PendingScript {
    const Script* from;
    Script* to;
  };
  std::vector<PendingScript> scripts;
  std::vector<std::pair<const SceneObject*, SceneObject*>> taps;

  auto copy = [&](auto& self, const SceneObject& from, SceneObject& into) -> SceneObject& {
    SceneObject& to = CreateObject(from.name(), into);
    remap[Key(from.ref().id())] = to.ref();
    to.set_tag(from.tag());
    to.active_ = from.active_;
    to.localPosition = from.localPosition;
    to.rotation = from.rotation;
    to.size = from.size;
    to.layout = from.layout;
    to.image = from.image;
    if (to.image) to.image->catchesPointer = from.image->copiesCatchPointer;
    to.text = from.text;
    to.button = from.button;
    to.animator = from.animator;
    to.trigger = from.trigger;
    to.audio = from.audio;
    to.motion = from.motion;
    if (to.motion) to.motion->Restart();
    to.burst = from.burst;
    if (to.burst) to.burst->Restart();
    for (AudioSource& a : to.audio) a.id = NewAudioId();
    for (auto& s : from.scripts()) {
      // A script class the registry made can be made again by the scene source's registry; the
      // copy gets a fresh instance of the same class with the same wiring.
      if (auto made = cloneScript_ ? cloneScript_(s->className()) : nullptr) {
        made->className_ = s->className();
        scripts.push_back({s.get(), &to.AddScript(std::move(made))});
      }
    }
    if (from.button && from.button->onTap) taps.emplace_back(&from, &to);
    for (auto& c : from.children())
      if (!c->destroyed()) self(self, *c, to);
    return to;
  };
  SceneObject& result = copy(copy, original, parent);

  auto mapped = [&](ObjRef r) {
    auto it = remap.find(Key(r.id()));
    return it == remap.end() ? r : it->second;
  };
  for (auto& p : scripts) {
    FieldCollector a, b;
    const_cast<Script*>(p.from)->Bind(a);
    p.to->Bind(b);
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
  for (auto& [from, to] : taps) {
    TapBinding& t = *to->button->onTap;
    t.target = mapped(t.target);
    t.argument = mapped(t.argument);
  }
  return result;
}

void Engine::SetScriptCloner(std::function<std::unique_ptr<Script>(std::string_view)> cloner) {
  cloneScript_ = std::move(cloner);
}

void Engine::Destroy(SceneObject& object) {
  if (object.destroyed() || &object == root_.get()) return;
  const bool wasShown = object.activeInHierarchy();
  object.MarkDestroyed();
  // Handles go dead now; the memory goes at the end of the frame.
  auto unlink = [&](auto& self, SceneObject& o) -> void {
    objects_.Remove(o.id_);
    for (auto& c : o.children()) self(self, *c);
  };
  unlink(unlink, object);
  pendingFree_.push_back(&object);
  if (wasShown && observer_) observer_->OnShowHide(object, false);
}

bool Engine::pressing(const SceneObject& o) const {
  for (const Press& p : presses_)
    if (p.target.get() == &o) return true;
  return false;
}

bool Engine::pointerHeld(int pointer) const {
  for (const Press& p : presses_)
    if (p.pointer == pointer) return true;
  return false;
}

SceneObject* Engine::HitTest(float x, float y) const {
  SceneObject* hit = nullptr;
  auto visit = [&](auto& self, SceneObject& o) -> void {
    if (!o.activeSelf() || o.destroyed()) return;
    if (o.image && o.image->enabled && o.image->catchesPointer && o.WorldRect().Contains(x, y))
      hit = &o;  // later in drawing order lies on top
    for (auto& c : o.children()) self(self, *c);
  };
  visit(visit, *root_);
  return hit;
}

void Engine::Tap(const TapBinding& b) {
  SceneObject* target = b.target.get();
  if (!target || b.scriptIndex < 0 || b.scriptIndex >= static_cast<int>(target->scripts().size()))
    return;
  b.call(*target->scripts()[static_cast<size_t>(b.scriptIndex)], b.argument.get());
}

void Engine::PressBack() {
  if (extras_.backKey) Tap(*extras_.backKey);
}

void Engine::DeliverPointerEvents() {
  for (const PointerEvent& e : events_) {
    if (e.pointer == 0) pointer_ = {e.x, e.y};
    switch (e.kind) {
      case PointerEvent::Kind::kDown: {
        if (e.pointer == 0) primaryPressed_ = true;
        motion_.Touched(time_);
        SceneObject* hit = HitTest(e.x, e.y);
        presses_.push_back({e.pointer, hit ? hit->ref() : ObjRef()});
        if (!hit) break;
        const ObjRef ref = hit->ref();
        for (size_t i = 0; i < hit->scripts().size() && ref; ++i)
          hit->scripts()[i]->OnPointerDown();
        break;
      }
      case PointerEvent::Kind::kMove:
        break;
      case PointerEvent::Kind::kUp: {
        auto it = std::find_if(presses_.begin(), presses_.end(),
                               [&](const Press& p) { return p.pointer == e.pointer; });
        if (it == presses_.end()) break;
        const ObjRef pressed = it->target;
        presses_.erase(it);
        SceneObject* target = pressed.get();
        if (!target) break;
        for (size_t i = 0; i < target->scripts().size() && pressed; ++i)
          target->scripts()[i]->OnPointerUp();
        target = pressed.get();
        if (target && target->button && target->button->interactable &&
            target->activeInHierarchy() && HitTest(e.x, e.y) == target && target->button->onTap)
          Tap(*target->button->onTap);
        break;
      }
    }
  }
}

void Engine::DeliverContacts() {
  triggerBodies_.clear();
  Walk(*root_, [&](SceneObject& o) {
    if (o.trigger && o.activeInHierarchy()) triggerBodies_.push_back(&o);
  });
  std::swap(previousContacts_, contacts_);
  contacts_.clear();
  std::vector<Rect>& rects = triggerRects_;
  rects.clear();
  for (SceneObject* o : triggerBodies_) {
    Rect r = o->WorldRect();
    if (o->trigger->size.x > 0) {
      const float s = o->DrawScale();
      r = Rect::Centered(r.x + r.w / 2, r.y + r.h / 2, o->trigger->size.x * s,
                         o->trigger->size.y * s);
    }
    rects.push_back(r);
  }
  // Contacts that did not exist last frame have begun; the bodies are looked up again before
  // each call, since a script may destroy or hide the other one.
  auto& begun = begunContacts_;
  begun.clear();
  for (size_t i = 0; i < triggerBodies_.size(); ++i)
    for (size_t j = i + 1; j < triggerBodies_.size(); ++j)
      if (rects[i].Overlaps(rects[j])) {
        const uint64_t a = Key(triggerBodies_[i]->ref().id());
        const uint64_t b = Key(triggerBodies_[j]->ref().id());
        const Contact c{std::min(a, b), std::max(a, b)};
        contacts_.push_back(c);
        if (!std::binary_search(previousContacts_.begin(), previousContacts_.end(), c))
          begun.emplace_back(triggerBodies_[i]->ref(), triggerBodies_[j]->ref());
      }
  std::sort(contacts_.begin(), contacts_.end());  // searched next frame
  for (auto& [a, b] : begun) {
    for (int side = 0; side < 2; ++side) {
      const ObjRef self = side == 0 ? a : b, other = side == 0 ? b : a;
      SceneObject* s = self.get();
      if (!s || !other || !s->activeInHierarchy()) continue;
      for (size_t k = 0; k < s->scripts().size() && self && other; ++k)
        s->scripts()[k]->OnTriggerEnter2D(*other);
    }
  }
}

void Engine::CollectScripts() {
  scriptSnapshot_.clear();
  Walk(*root_, [&](SceneObject& o) {
    for (auto& s : o.scripts()) scriptSnapshot_.emplace_back(o.ref(), s.get());
  });
}

void Engine::StartScripts() {
  // Sounds that start by themselves do so when their object first becomes active.
  auto wake = [&](auto& self, SceneObject& o) -> void {
    if (!o.activeSelf() || o.destroyed()) return;
    if (!o.awake_) {
      o.awake_ = true;
      for (AudioSource& a : o.audio)
        if (a.playOnStart) o.PlaySound(a);
    }
    for (auto& c : o.children()) self(self, *c);
  };
  wake(wake, *root_);
  CollectScripts();
  for (auto& [ref, script] : scriptSnapshot_) {
    SceneObject* o = ref.get();
    if (!o || script->started_ || !o->activeInHierarchy()) continue;
    script->started_ = true;
    script->Start();
  }
}

void Engine::UpdateScripts() {
  CollectScripts();
  for (auto& [ref, script] : scriptSnapshot_) {
    SceneObject* o = ref.get();
    if (!o || !script->started_ || !o->activeInHierarchy()) continue;
    script->Update();
  }
}

bool Engine::RoutineAlive(const Routine& r) const {
  SceneObject* o = r.owner.get();
  return o && o->activeInHierarchy() && o->deactivations_ == r.activation;
}

RoutineHandle Engine::StartRoutine(Script& script, float seconds, std::function<void()> action,
                                   std::function<bool()> everyFrame) {
  SceneObject& o = script.gameObject();
  const RoutineHandle handle{++routineIds_};
  // A routine on an object that is not active would never act.
  if (!o.activeInHierarchy()) return handle;
  if (everyFrame && everyFrame()) return handle;  // the first step runs at once
  routines_.push_back({handle.id, o.ref(), &script, o.deactivations_,
                       time_ + static_cast<double>(seconds), frame_, std::move(action),
                       std::move(everyFrame)});
  return handle;
}

void Engine::RunRoutines() {
  // Routines started from here on are appended and wait for a later frame.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    Routine& r = routines_[i];
    if (!r.owner) continue;  // already finished
    if (!RoutineAlive(r)) {
      r.owner = {};
      continue;
    }
    if (r.startFrame >= frame_) continue;
    if (r.everyFrame) {
      // The step may start routines and grow the vector, so it is moved out while it runs and
      // moved back after, keeping whatever state it carries from one frame to the next.
      auto step = std::move(r.everyFrame);
      if (step())
        routines_[i].owner = {};
      else
        routines_[i].everyFrame = std::move(step);
      continue;
    }
    // A small tolerance so that 60 steps of 1/60 s make a whole second.
    if (time_ + 1e-6 < r.due) continue;
    auto action = std::move(r.action);
    r.owner = {};
    action();
  }
  std::erase_if(routines_, [](const Routine& r) { return !r.owner; });
}

void Engine::AdvanceAnimators(double dt) {
  // Out of view a tween would be watched by nobody: a hidden animator takes its state at once.
  auto visit = [&](auto& self, SceneObject& o, bool shown) -> void {
    shown = shown && o.activeSelf();
    if (o.animator) StepAnimator(o, dt, shown);
    for (size_t i = 0; i < o.children().size(); ++i) self(self, *o.children()[i], shown);
  };
  visit(visit, *root_, true);
}

void Engine::StepAnimator(SceneObject& o, double dt, bool shown) {
  Animator& a = *o.animator;
  const AnimatorState* s = a.Current();
  const float targetRot = s && s->rotation ? *s->rotation : o.rotation.ZDegrees();
  const float targetScale = s && s->scale ? *s->scale : 1.0f;
  const Vec2 targetOff = s && s->offset ? *s->offset : Vec2{};
  if (a.dirty) {
    a.dirty = false;
    a.fromRotation = a.rotation;
    a.fromScale = a.scale;
    a.fromOffset = a.offset;
    a.progress = a.tweenSeconds > 0 ? 0.0f : 1.0f;
    if (s && s->sprite && o.image) o.image->sprite = s->sprite;
  }
  if (!shown)
    a.progress = 1.0f;
  else if (a.progress < 1.0f)
    a.progress = std::min(1.0f, a.progress + float(dt) / a.tweenSeconds);
  // Ease out: quick to start, gentle to settle.
  const float t = 1.0f - (1.0f - a.progress) * (1.0f - a.progress);
  a.rotation = a.fromRotation + (targetRot - a.fromRotation) * t;
  a.scale = a.fromScale + (targetScale - a.fromScale) * t;
  a.offset = {a.fromOffset.x + (targetOff.x - a.fromOffset.x) * t,
              a.fromOffset.y + (targetOff.y - a.fromOffset.y) * t};
  if (s && s->rotation) o.rotation = Quat::FromZDegrees(a.rotation);
}

void Engine::FinishFrame() {
  for (SceneObject* o : pendingFree_) {
    if (SceneObject* parent = o->parent()) doomed_.push_back(parent->ReleaseChild(o));
  }
  pendingFree_.clear();
  doomed_.clear();

  // A load in the background lets the frame that asked for it be shown (the title at launch).
  if (pendingAsync_ && frame_ > asyncFrame_) {
    auto load = std::move(pendingAsync_);
    std::string error;
    if (ReplaceScene(load->name, &error)) {
      load->done = true;
    } else {
      lastLoadError_ = launchError_ = error;
      Log(error);
      Quit();
    }
  }
  if (pendingLoad_) {
    const std::string name = std::move(*pendingLoad_);
    pendingLoad_.reset();
    const std::function<void()> onFailed = std::move(pendingLoadFailed_);
    pendingLoadFailed_ = nullptr;
    std::string error;
    if (!ReplaceScene(name, &error)) {
      lastLoadError_ = error;
      Log(error);
      if (onFailed) onFailed();
    }
  }
}

bool Engine::FitScreen() {
  const Vec2 size = layout::SceneSizeFor(device_.ScreenWidth(), device_.ScreenHeight());
  if (size.x == sceneSize_.x && size.y == sceneSize_.y) return false;
  sceneSize_ = size;
  layout::Relayout(*root_, size);
  return true;
}

bool Engine::ReplaceScene(std::string_view name, std::string* error) {
  if (!scenes_.Has(name)) {
    *error = "no scene is named \"" + std::string(name) + "\"";
    return false;
  }
  // The scene space follows the screen's shape around the safe area.
  const Vec2 size = layout::SceneSizeFor(device_.ScreenWidth(), device_.ScreenHeight());
  const Vec2 oldSize = sceneSize_;
  sceneSize_ = size;
  auto newRoot = std::make_unique<SceneObject>(*this, "");
  newRoot->size = size;
  newRoot->localPosition = {size.x / 2, size.y / 2, 0};
  SceneExtras extras;
  building_ = true;
  const bool built = scenes_.Build(name, *this, *newRoot, extras, error);
  building_ = false;
  if (!built) {
    sceneSize_ = oldSize;
    newRoot->MarkDestroyed();
    newRoot.reset();
    return false;
  }
  // The old scene goes whole: objects, scripts, routines, presses and contacts.
  root_->MarkDestroyed();
  routines_.clear();
  presses_.clear();
  contacts_.clear();
  previousContacts_.clear();
  pendingFree_.clear();
  root_ = std::move(newRoot);
  extras_ = std::move(extras);
  sceneName_ = std::string(name);
  sceneOpened_ = false;
  motion_ = MotionDirector();
  motion_.Touched(time_);
  if (observer_) observer_->OnSceneLoaded(sceneName_);
  return true;
}

}  // namespace engine
