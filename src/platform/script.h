// The base class of every game script, and the small binding through which a script declares the
// fields scene data may wire and the handlers buttons may call.
//
// Lifecycle, as the engine calls it (see Engine::Step for where each call sits in a frame):
//  - Start():        once per instance, in the first frame in which its object is active in the
//                    hierarchy, before its first Update().
//  - Update():       every frame while its object is active in the hierarchy.
//  - OnPointerDown(): the pointer was pressed on its object (the topmost object that catches it).
//  - OnPointerUp():  the pointer pressed on its object was released, wherever it is now.
//  - OnTriggerEnter2D(other): another trigger body began to overlap its object's.
//  - OnDisable():    its object just stopped being active because it or a parent was hidden
//                    (not when destroyed); called from inside the call that hid it, after its
//                    routines were ended, for scripts that had started.
//  - Tap handlers:   bound per button in scene data (see Bind()).
// Inside any of them a script may show, hide, duplicate and destroy objects and start routines;
// destroyed objects read as none at once and are freed at the end of the frame, scene loads take
// effect at the end of the frame. A script must not keep raw SceneObject pointers across calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/handle.h"

namespace engine {

class Engine;
class SceneObject;
struct AudioSource;

// An audio source wired from scene data: an object and the index of one of its sources.
class AudioRef {
 public:
  AudioRef() = default;
  AudioRef(ObjRef object, int index) : object_(object), index_(index) {}
  AudioSource* get() const;
  explicit operator bool() const { return get() != nullptr; }
  ObjRef object() const { return object_; }
  int index() const { return index_; }

  // Play from the start; stop; stop at a time of the audio clock; is it sounding now.
  void Play() const;
  void Stop() const;
  void SetScheduledEndTime(double audioClockSeconds) const;
  bool IsPlaying() const;

 private:
  ObjRef object_;
  int index_ = 0;
};

// Names one started routine, so that it could be stopped (Script::StopRoutine); the game's scripts
// keep the last one of each kind in a field and never read it.
struct RoutineHandle {
  uint64_t id = 0;
};

using HandlerFn = std::function<void(class Script&, SceneObject* argument)>;

// A script's Bind() names its wireable fields and handlers to one of these. The same declaration
// serves wiring from scene files, checking them, and copying scripts when objects are duplicated.
class Binder {
 public:
  virtual ~Binder() = default;
  virtual void Field(std::string_view name, ObjRef& field) = 0;
  virtual void Field(std::string_view name, std::vector<ObjRef>& field) = 0;
  virtual void Field(std::string_view name, AudioRef& field) = 0;
  virtual void Field(std::string_view name, const Sprite*& field) = 0;
  virtual void Field(std::string_view name, std::vector<const Sprite*>& field) = 0;

  // What a field declared just before must hold beyond its kind. Checked when the scene is built,
  // so the script may index its lists and read its objects' images without checking each time.
  struct Needs {
    size_t atLeast = 0;  // entries in a list
    bool image = false;  // every object wired has an image
  };
  virtual void Require(std::string_view /*name*/, Needs) {}

  template <class S>
  void Handler(std::string_view name, void (S::*method)()) {
    AddHandler(
        name, [method](Script& s, SceneObject*) { (static_cast<S&>(s).*method)(); }, false);
  }
  template <class S>
  void Handler(std::string_view name, void (S::*method)(SceneObject*)) {
    AddHandler(
        name, [method](Script& s, SceneObject* arg) { (static_cast<S&>(s).*method)(arg); }, true);
  }

 protected:
  virtual void AddHandler(std::string_view, HandlerFn, bool /*takesArgument*/) {}
};

class Script {
 public:
  Script() = default;
  virtual ~Script() = default;
  // A script belongs to one object, and its fields may point into itself (a twin's own fields):
  // a copy would share them. Duplicate makes a fresh instance instead.
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  virtual void Bind(Binder&) {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnPointerDown() {}
  virtual void OnPointerUp() {}
  virtual void OnTriggerEnter2D(SceneObject& /*other*/) {}
  virtual void OnDisable() {}

  SceneObject& gameObject() const { return *object_; }
  Engine& engine() const;
  const std::string& className() const { return className_; }

 protected:
  // Runs `action` once, `seconds` of game time from now, in a later frame; not at all if this
  // script's object is destroyed or stops being active in the meantime.
  RoutineHandle StartRoutine(float seconds, std::function<void()> action);
  // Calls `step` now and then once per frame until it returns true (same ending rules).
  RoutineHandle StartEveryFrame(std::function<bool()> step);
  // Ends a routine without acting; one that already ended is left alone.
  void StopRoutine(RoutineHandle handle);

 private:
  friend class Engine;
  friend class SceneObject;
  friend class ScriptRegistry;
  using Factory = std::unique_ptr<Script> (*)();
  // A fresh instance of the same class, unwired, for a duplicate; none for a script the registry
  // did not make.
  std::unique_ptr<Script> NewOfSameClass() const;

  SceneObject* object_ = nullptr;
  std::string className_;
  Factory factory_ = nullptr;
  bool started_ = false;
};

}  // namespace engine
