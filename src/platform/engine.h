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
#include "platform/handle.h"
#include "platform/platform.h"
#include "platform/progress.h"
#include "platform/random.h"
#include "platform/scene_object.h"
#include "platform/script.h"

namespace engine {

class Engine;

// What a scene file adds besides its objects.
struct SceneExtras {
  std::optional<TapBinding> backKey;  // what Escape / the Android back key does
  std::vector<TapBinding> onOpen;     // handlers called once, in the scene's first frame
};

// Where scenes come from: the scene files in the game, small builders in tests.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual bool Has(std::string_view name) const = 0;
  // Builds the named scene's objects under `root`. On failure returns false with one message and
  // leaves the engine's current scene untouched.
  virtual bool Build(std::string_view name, Engine& engine, SceneObject& root, SceneExtras& extras,
                     std::string* error) = 0;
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

// A background scene load; a routine polls `done`.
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
  bool OpenScene(std::string_view name, std::string* error);
  // One frame of `dt` seconds of game time.
  void Step(double dt);

  // Takes effect at the end of this frame. If the scene cannot be built the current one stays, the
  // error is logged and `onFailed` runs, so the caller can undo what it showed for the load.
  void LoadScene(std::string_view name, std::function<void()> onFailed = {});
  // Builds the scene in the background; it replaces the current one when done.
  std::shared_ptr<const SceneLoad> LoadSceneAsync(std::string_view name);
  void Quit();
  bool quitRequested() const { return quit_; }
  // The last scene load that failed after launch, for the front end to show.
  const std::string& lastLoadError() const { return lastLoadError_; }
  // Set when the load in the background fails: the game would sit on its title forever, so it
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
  Vec2 pointerPosition() const { return pointer_; }
  bool primaryPressedThisFrame() const { return primaryPressed_; }
  bool pointerHeld(int pointer) const;
  bool anyPointerHeld() const { return !presses_.empty(); }
  // A finger pressed this object and has not lifted.
  bool pressing(const SceneObject& o) const;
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
  // Runs a binding from scene data as a tap on its button would (for gates that stand before one).
  void Call(const TapBinding& binding) { Tap(binding); }
  // The topmost active object that catches the pointer at a point, in drawing order.
  SceneObject* HitTest(float x, float y) const;
  size_t pendingRoutines() const { return routines_.size(); }
  // Objects that handles can still reach (the scene's, not yet destroyed).
  size_t objectCount() const { return objects_.live(); }
  uint64_t NewAudioId() { return ++audioIds_; }
  // How Duplicate makes a fresh instance of a script class (the game's script registry).
  void SetScriptCloner(std::function<std::unique_ptr<Script>(std::string_view)> cloner);

 private:
  friend class Script;
  friend class SceneObject;

  struct Routine {
    uint64_t id;
    ObjRef owner;
    Script* script;
    uint32_t activation;
    double due;
    int64_t startFrame;
    std::function<void()> action;
    std::function<bool()> everyFrame;
  };
  struct Contact {
    uint64_t a, b;
    auto operator<=>(const Contact&) const = default;
  };

  RoutineHandle StartRoutine(Script& script, float seconds, std::function<void()> action,
                             std::function<bool()> everyFrame);
  bool RoutineAlive(const Routine& r) const;
  void DeliverPointerEvents();
  void DeliverContacts();
  void StartScripts();
  void UpdateScripts();
  void RunRoutines();
  void FinishFrame();
  void AdvanceAnimators(double dt);
  void StepAnimator(SceneObject& o, double dt, bool shown);
  bool ReplaceScene(std::string_view name, std::string* error);
  void CollectScripts();
  void Tap(const TapBinding& binding);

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
  Vec2 sceneSize_{kDesignWidth, kSceneHeight};

  double time_ = 0;
  int64_t frame_ = 0;
  bool quit_ = false;
  std::optional<std::string> pendingLoad_;
  std::function<void()> pendingLoadFailed_;
  std::shared_ptr<SceneLoad> pendingAsync_;
  int64_t asyncFrame_ = 0;  // the frame that asked for the background load
  std::string lastLoadError_, launchError_;
  std::vector<SceneObject*> pendingFree_;  // destroyed this frame, freed at its end
  std::vector<std::unique_ptr<SceneObject>> doomed_;
  std::function<std::unique_ptr<Script>(std::string_view)> cloneScript_;

  MotionDirector motion_;
  std::vector<Routine> routines_;
  uint64_t routineIds_ = 0;
  uint64_t audioIds_ = 0;

  std::vector<PointerEvent> events_;
  struct Press {
    int pointer;
    ObjRef target;
  };
  std::vector<Press> presses_;
  Vec2 pointer_;
  bool primaryPressed_ = false;

  std::vector<Contact> contacts_, previousContacts_;
  std::vector<std::pair<ObjRef, Script*>> scriptSnapshot_;
  std::vector<SceneObject*> triggerBodies_;
  std::vector<Rect> triggerRects_;
  std::vector<std::pair<ObjRef, ObjRef>> begunContacts_;
};

}  // namespace engine
