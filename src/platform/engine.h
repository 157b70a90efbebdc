// The engine: owns the current scene, runs the frame loop, delivers input and trigger contacts to
// scripts, runs timed routines and carries out destroys and scene loads at the end of the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/components.h"
#include "platform/contacts.h"
#include "platform/handle.h"
#include "platform/platform.h"
#include "platform/pointer_routing.h"
#include "platform/progress.h"
#include "platform/random.h"
#include "platform/routines.h"
#include "platform/scene_object.h"
#include "platform/script.h"

namespace engine {

class Engine;

// What a scene file adds besides its objects.
struct SceneExtras {
  std::optional<TapBinding> backKey;  // what Escape / the Android back key does
  std::vector<TapBinding> onOpen;     // handlers called once, in the scene's first frame
};

// A scene's build a part at a time (SceneSource::StartBuild), so that a window can draw between
// the parts: each Step builds some and says whether more is left; a failure ends it with one
// message, the same as Build's.
class SceneBuildParts {
 public:
  enum class Result { kMore, kDone, kFailed };
  virtual ~SceneBuildParts() = default;
  virtual Result Step(std::string* error) = 0;
};

// Where scenes come from: the scene files in the game, small builders in tests.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual bool Has(std::string_view name) const = 0;
  // Has, once whatever the source still has to read is read if it must be.
  virtual bool Ready(std::string_view name) { return Has(name); }
  // Builds the named scene's objects under `root`. On failure returns false with one message and
  // leaves the engine's current scene untouched.
  virtual bool Build(std::string_view name, Engine& engine, SceneObject& root, SceneExtras& extras,
                     std::string* error) = 0;
  // The same build in parts, which build what Build does, in its order; `root` and `extras` stay
  // where they are until the last. By default one part, Build itself.
  virtual std::unique_ptr<SceneBuildParts> StartBuild(std::string_view name, Engine& engine,
                                                      SceneObject& root, SceneExtras& extras);
};

// Hears what a person would notice; the headless runtime records it for tests and traces.
class EngineObserver {
 public:
  virtual ~EngineObserver() = default;
  virtual void OnShowHide(const SceneObject&, bool /*shown*/) {}
  virtual void OnSceneLoaded(std::string_view /*name*/) {}
  virtual void OnLog(std::string_view /*line*/) {}
  virtual void OnQuit() {}
};

// A scene load asked for ahead; a routine polls `done`.
struct SceneLoad {
  std::string name;
  bool done = false;
};

class Engine {
 public:
  // Every scene is laid out for this safe area; other screen shapes widen or heighten it
  // (platform/layout.h).
  static constexpr float kSceneHeight = 1080;
  static constexpr float kDesignWidth = 1920;

  Engine(Device& device, const AssetCatalog& assets, SceneSource& scenes);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Replaces the scene at once (at launch and in tests). False, with the message, if it fails.
  // Asked from inside a frame (a hook, a handler, a routine) it is a LoadScene: the scene goes at
  // the frame's end, so nothing later in the frame meets a half-gone scene.
  bool OpenScene(std::string_view name, std::string* error);
  // One frame of `dt` seconds of game time.
  void Step(double dt);
  // The same frame, but a LoadScene due at its end waits for CarryOutLoad, so that a window can
  // show the frame that asked (its loading picture) before the build, in a task of its own.
  // Scripts see the same: nothing of the game runs between the two.
  void StepHoldingLoad(double dt);
  bool loadHeld() const { return !inFrame_ && (pendingLoad_.has_value() || build_); }
  // Carries the held load out. With `more`, the scene is built a part at a time while more() says
  // there is time (one part at least), and false is returned while parts are left: a window draws
  // between the calls. Until the last part the old scene is whole and nothing of the game runs, so
  // scripts see what they see when the frame's end builds it in one go.
  bool CarryOutLoad(const std::function<bool()>& more = {});

  // Takes effect at the end of this frame. If the scene cannot be built the current one stays, the
  // error is logged and `onFailed` runs, so the caller can undo what it showed for the load.
  void LoadScene(std::string_view name, std::function<void()> onFailed = {});
  // Builds the scene at the end of the next frame, so the frame that asked is shown first (the
  // title at launch); it then replaces the current one and `done` turns true. No thread: a build
  // takes milliseconds.
  std::shared_ptr<const SceneLoad> LoadSceneAsync(std::string_view name);
  // A load asked for ahead is due at the end of the next frame.
  bool loadAskedAhead() const { return pendingAsync_ != nullptr; }
  void Quit();
  bool quitRequested() const { return quit_; }
  // The last scene load that failed after launch, for the front end to show.
  const std::string& lastLoadError() const { return lastLoadError_; }
  // Set when the load asked for ahead fails: the game would sit on its title forever, so it
  // quits, and the front end reports this and exits 2.
  const std::string& launchError() const { return launchError_; }

  const std::string& sceneName() const { return sceneName_; }
  SceneObject& root() const { return *root_; }
  float sceneWidth() const { return sceneSize_.x; }
  float sceneHeight() const { return sceneSize_.y; }
  // Lays the current scene out again for the device's screen, at once (a resize, a rotation,
  // full screen); false when its shape gives the same scene space.
  bool FitScreen();
  // Object names from the scene root joined by '/'.
  SceneObject* Find(std::string_view path) const { return FindIn(*root_, path); }
  static SceneObject* FindIn(const SceneObject& root, std::string_view path);
  // Active objects only, in tree order.
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;

  // A deep copy (children, components, scripts with their wired fields) appended to `parent`,
  // keeping the original's local placement.
  SceneObject& Duplicate(const SceneObject& original, SceneObject& parent);
  // Marks the object and its subtree destroyed now; frees them at the end of the frame.
  void Destroy(SceneObject& object);
  // A new object, for scene builders and tests.
  SceneObject& CreateObject(std::string name, SceneObject& parent);

  double time() const { return time_; }
  int64_t frame() const { return frame_; }
  Vec2 pointerPosition() const { return pointer_.position(); }
  bool primaryPressedThisFrame() const { return pointer_.primaryPressedThisFrame(); }
  bool pointerHeld(int pointer) const { return pointer_.held(pointer); }
  bool anyPointerHeld() const { return pointer_.anyHeld(); }
  // A finger pressed this object and has not lifted.
  bool pressing(const SceneObject& o) const { return pointer_.pressing(o); }
  const MotionDirector& motion() const { return motion_; }

  Random& random() { return random_; }
  Device& device() const { return device_; }
  AudioDevice& audio() const { return device_.Audio(); }
  const AssetCatalog& assets() const { return assets_; }
  ObjectTable& objects() { return objects_; }
  const ObjectTable& objects() const { return objects_; }
  void Log(std::string_view line);
  // What the child has ever achieved; the front end keeps it across launches (memory only unless
  // it passes one that keeps a file).
  Progress& progress() const { return *progress_; }
  void SetProgress(Progress* progress) { progress_ = progress ? progress : &ownProgress_; }
  void SetObserver(EngineObserver* observer) { observer_ = observer; }
  // Null while a scene is being built: building is not something a person sees.
  EngineObserver* observer() const { return building_ ? nullptr : observer_; }

  // Escape on a desktop, the back key on Android.
  void PressBack();
  // The topmost active object that catches the pointer at a point, in drawing order.
  SceneObject* HitTest(float x, float y) const;
  // Runs a binding from scene data as a tap on its button would (for gates that stand before one),
  // if the object it names still exists.
  void Call(const TapBinding& binding);
  size_t pendingRoutines() const { return routines_.pending(); }
  // Objects that handles can still reach (the scene's, not yet destroyed).
  size_t objectCount() const { return objects_.live(); }
  uint64_t NewAudioId() { return ++audioIds_; }

 private:
  friend class Script;
  friend class SceneObject;

  void StartScripts();
  void UpdateScripts();
  void OpenedScene();
  void Frame(double dt, bool holdLoad);
  void FinishFrame(bool holdLoad);
  bool LoadPending(const std::function<bool()>& more = {});
  bool ReplaceScene(std::string_view name, std::string* error);
  // A scene built beside the current one, a part at a time, then put in its place.
  struct Build;
  bool StartBuild(std::string_view name, std::string* error);
  SceneBuildParts::Result BuildPart(std::string* error);
  void DropBuild();
  void PutBuiltScene();
  void CollectScripts();

  Device& device_;
  const AssetCatalog& assets_;
  SceneSource& scenes_;
  EngineObserver* observer_ = nullptr;
  Progress ownProgress_;
  Progress* progress_ = &ownProgress_;
  ObjectTable objects_;
  Random random_;

  std::unique_ptr<SceneObject> root_;
  std::string sceneName_;
  SceneExtras extras_;
  bool sceneOpened_ = false;
  bool building_ = false;
  bool inFrame_ = false;  // inside Step: an OpenScene waits for the frame's end
  Vec2 sceneSize_{kDesignWidth, kSceneHeight};

  double time_ = 0;
  int64_t frame_ = 0;
  bool quit_ = false;
  std::optional<std::string> pendingLoad_;
  std::function<void()> pendingLoadFailed_;
  std::unique_ptr<Build> build_;
  std::shared_ptr<SceneLoad> pendingAsync_;
  int64_t asyncFrame_ = 0;  // the frame that asked for the load ahead
  std::string lastLoadError_, launchError_;
  std::vector<SceneObject*> pendingFree_;  // destroyed this frame, freed at its end
  std::vector<std::unique_ptr<SceneObject>> doomed_;
  uint64_t audioIds_ = 0;

  MotionDirector motion_;
  RoutineScheduler routines_;
  std::vector<PointerEvent> events_;
  PointerRouter pointer_;
  TriggerContacts contacts_;
  std::vector<std::pair<ObjRef, Script*>> scriptSnapshot_;
};

}  // namespace engine
