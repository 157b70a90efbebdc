// The frame and the scene's life: the order of one frame's steps, scripts started and updated,
// scenes opened and replaced at the frame's end. The other jobs of a frame live in their own
// files: pointer_routing, contacts, routines, animation; duplicate and scene_tree for objects.
#include "platform/engine.h"

#include <algorithm>

#include "platform/animation.h"
#include "platform/layout.h"

namespace engine {

namespace {

// A source's build in one part: Build itself.
class WholeBuild : public SceneBuildParts {
 public:
  WholeBuild(SceneSource& source, std::string_view name, Engine& engine, SceneObject& root,
             SceneExtras& extras)
      : source_(source), name_(name), engine_(engine), root_(root), extras_(extras) {}
  Result Step(std::string* error) override {
    return source_.Build(name_, engine_, root_, extras_, error) ? Result::kDone : Result::kFailed;
  }

 private:
  SceneSource& source_;
  std::string name_;
  Engine& engine_;
  SceneObject& root_;
  SceneExtras& extras_;
};

}  // namespace

std::unique_ptr<SceneBuildParts> SceneSource::StartBuild(std::string_view name, Engine& engine,
                                                         SceneObject& root, SceneExtras& extras) {
  return std::make_unique<WholeBuild>(*this, name, engine, root, extras);
}

struct Engine::Build {
  std::string name;
  Vec2 size;
  std::unique_ptr<SceneObject> root;
  SceneExtras extras;
  std::unique_ptr<SceneBuildParts> parts;
  std::function<void()> onFailed;
};

Engine::Engine(Device& device, const AssetCatalog& assets, SceneSource& scenes)
    : device_(device), assets_(assets), scenes_(scenes) {
  root_ = std::make_unique<SceneObject>(*this, "");
}

Engine::~Engine() {
  DropBuild();
  routines_.Clear();
  doomed_.clear();
  root_->MarkDestroyed();
  root_.reset();
}

// ---------------------------------------------------------------------------------------------
// One frame. Scripts rely on this order; it is the only place that decides it.
//  1. Advance game time; every wait below is measured in it. Animators take their step of the
//     tween (drawing only: scripts never read what an animator shows).
//  2. Pointer events, in the order they happened: press to the topmost object that catches the
//     pointer, release to the object that was pressed, a tap when a press and its release fall on
//     the same interactable button. Input first, so this frame's hooks see its effects.
//  3. Trigger contacts that began since the last frame, both bodies told once per contact.
//  4. Start() of every script that became active and never had it, in tree order, so that a
//     script is set up before its first Update(); sounds that play by themselves start as their
//     object first becomes active.
//  5. In a scene's first frame only: its onOpen handlers, in the order the scene file lists them,
//     after every Start() so the scripts they call are set up.
//  6. Update() of every active script, in tree order.
//  7. Timed routines whose wait is over, in the order they were started; never in the frame that
//     started them, even for a wait of 0, so a routine always lets one frame be seen.
//  8. End of frame: free what was destroyed (handles already read none), then carry out a
//     pending scene load or open, so nothing earlier in the frame meets a half-gone scene. A quit
//     ends the loop after this frame.
//  9. Motion, which only changes how things are drawn, catches up with what the frame showed.
// Every list walked here is a snapshot: what is destroyed meanwhile is skipped, what is created
// meanwhile joins in the next frame.
// ---------------------------------------------------------------------------------------------
void Engine::Step(double dt) {
  Frame(dt, false);
}

void Engine::StepHoldingLoad(double dt) {
  Frame(dt, true);
}

void Engine::Frame(double dt, bool holdLoad) {
  inFrame_ = true;
  ++frame_;
  time_ += dt;
  AdvanceAnimators(*root_, dt);
  events_.clear();
  device_.TakePointerEvents(events_);

  pointer_.Deliver(events_, *this);
  if (pointer_.pressedThisFrame()) motion_.Touched(time_);
  contacts_.Deliver(*root_);
  StartScripts();
  OpenedScene();
  UpdateScripts();
  routines_.Run(time_, frame_);
  inFrame_ = false;
  FinishFrame(holdLoad);
  motion_.Advance(*this, dt);
}

bool Engine::OpenScene(std::string_view name, std::string* error) {
  if (!inFrame_) return ReplaceScene(name, error);
  if (!scenes_.Ready(name)) {
    *error = "no scene is named \"" + std::string(name) + "\"";
    return false;
  }
  LoadScene(name);
  return true;
}

void Engine::LoadScene(std::string_view name, std::function<void()> onFailed) {
  pendingLoad_ = std::string(name);
  pendingLoadFailed_ = std::move(onFailed);
}

std::shared_ptr<const SceneLoad> Engine::LoadSceneAsync(std::string_view name) {
  pendingAsync_ = std::make_shared<SceneLoad>();
  pendingAsync_->name = std::string(name);
  asyncFrame_ = frame_;
  return pendingAsync_;
}

void Engine::Quit() {
  if (!quit_ && observer_) observer_->OnQuit();
  quit_ = true;
  // The game is gone at once, and so is every sound of it (but a click that answers the tap).
  WalkTree(*root_, [](SceneObject& o) { o.StopSounds(); });
}

void Engine::Log(std::string_view line) {
  device_.Log(line);
  if (observer_) observer_->OnLog(line);
}

void Engine::Call(const TapBinding& b) {
  SceneObject* target = b.target.get();
  if (!target || b.scriptIndex < 0 || b.scriptIndex >= static_cast<int>(target->scripts().size()))
    return;
  b.call(*target->scripts()[static_cast<size_t>(b.scriptIndex)], b.argument.get());
}

void Engine::PressBack() {
  if (extras_.backKey) Call(*extras_.backKey);
}

void Engine::CollectScripts() {
  scriptSnapshot_.clear();
  WalkTree(*root_, [&](SceneObject& o) {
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

void Engine::OpenedScene() {
  if (sceneOpened_) return;
  sceneOpened_ = true;
  // A copy: a handler may open another scene, which replaces the list at the frame's end.
  const auto onOpen = extras_.onOpen;
  for (const TapBinding& b : onOpen) Call(b);
}

void Engine::UpdateScripts() {
  CollectScripts();
  for (auto& [ref, script] : scriptSnapshot_) {
    SceneObject* o = ref.get();
    if (!o || !script->started_ || !o->activeInHierarchy()) continue;
    script->Update();
  }
}

void Engine::FinishFrame(bool holdLoad) {
  for (SceneObject* o : pendingFree_) {
    if (SceneObject* parent = o->parent()) doomed_.push_back(parent->ReleaseChild(o));
  }
  pendingFree_.clear();
  doomed_.clear();

  // A load asked for ahead lets the frame that asked for it be shown (the title at launch).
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
  if (!holdLoad) LoadPending();
}

bool Engine::CarryOutLoad(const std::function<bool()>& more) {
  if (!LoadPending(more)) return false;
  // As at a frame's end: the new scene's motion starts in the frame that asked for it.
  motion_.Advance(*this, 0);
  return true;
}

bool Engine::LoadPending(const std::function<bool()>& more) {
  std::string error;
  std::function<void()> onFailed;
  if (pendingLoad_) {
    const std::string name = std::move(*pendingLoad_);
    pendingLoad_.reset();
    onFailed = std::move(pendingLoadFailed_);
    pendingLoadFailed_ = nullptr;
    if (StartBuild(name, &error)) build_->onFailed = std::move(onFailed);
  }
  if (build_) {
    SceneBuildParts::Result r;
    do {
      r = BuildPart(&error);
    } while (r == SceneBuildParts::Result::kMore && (!more || more()));
    if (r == SceneBuildParts::Result::kMore) return false;
    if (r == SceneBuildParts::Result::kDone) {
      PutBuiltScene();
      return true;
    }
    onFailed = std::move(build_->onFailed);
    DropBuild();
  }
  if (!error.empty()) {
    lastLoadError_ = error;
    Log(error);
    if (onFailed) onFailed();
  }
  return true;
}

bool Engine::FitScreen() {
  const Vec2 size = layout::SceneSizeFor(device_.ScreenWidth(), device_.ScreenHeight());
  if (size.x == sceneSize_.x && size.y == sceneSize_.y) return false;
  sceneSize_ = size;
  layout::Relayout(*root_, size);
  return true;
}

bool Engine::ReplaceScene(std::string_view name, std::string* error) {
  if (!StartBuild(name, error)) return false;
  SceneBuildParts::Result r;
  do {
    r = BuildPart(error);
  } while (r == SceneBuildParts::Result::kMore);
  if (r == SceneBuildParts::Result::kFailed) {
    DropBuild();
    return false;
  }
  PutBuiltScene();
  return true;
}

bool Engine::StartBuild(std::string_view name, std::string* error) {
  DropBuild();
  if (!scenes_.Ready(name)) {
    *error = "no scene is named \"" + std::string(name) + "\"";
    return false;
  }
  auto b = std::make_unique<Build>();
  b->name = std::string(name);
  // The scene space follows the screen's shape around the safe area.
  b->size = layout::SceneSizeFor(device_.ScreenWidth(), device_.ScreenHeight());
  b->root = std::make_unique<SceneObject>(*this, "");
  b->root->size = b->size;
  b->root->localPosition = {b->size.x / 2, b->size.y / 2, 0};
  b->parts = scenes_.StartBuild(name, *this, *b->root, b->extras);
  build_ = std::move(b);
  return true;
}

SceneBuildParts::Result Engine::BuildPart(std::string* error) {
  // While a part builds, the scene space is the new scene's, as the whole build had it.
  const Vec2 oldSize = sceneSize_;
  sceneSize_ = build_->size;
  building_ = true;
  const SceneBuildParts::Result r = build_->parts->Step(error);
  building_ = false;
  sceneSize_ = oldSize;
  return r;
}

void Engine::DropBuild() {
  if (!build_) return;
  build_->parts.reset();
  build_->root->MarkDestroyed();
  build_.reset();
}

void Engine::PutBuiltScene() {
  // The old scene goes whole: objects, scripts, routines, presses and contacts.
  root_->MarkDestroyed();
  routines_.Clear();
  pointer_.Clear();
  contacts_.Clear();
  pendingFree_.clear();
  build_->parts.reset();
  sceneSize_ = build_->size;
  root_ = std::move(build_->root);
  extras_ = std::move(build_->extras);
  sceneName_ = std::move(build_->name);
  build_.reset();
  sceneOpened_ = false;
  motion_ = MotionDirector();
  motion_.Touched(time_);
  if (observer_) observer_->OnSceneLoaded(sceneName_);
}

}  // namespace engine
