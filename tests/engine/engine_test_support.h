// Shared pieces for the engine's tests: scenes built in code, a recording script, and a fixture
// that owns a headless runtime and an engine and steps frames by hand.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/script_registry.h"

namespace enginetest {

// Everything the test scripts notice, in the order they noticed it.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> lines;
  return lines;
}

inline void Note(const engine::Engine& e, const std::string& what) {
  Journal().push_back("f" + std::to_string(e.frame()) + " " + what);
}

// Scenes by name; a builder returning false fails the load with a message.
class TestScenes : public engine::SceneSource {
 public:
  using Builder = std::function<bool(engine::Engine&, engine::SceneObject& root)>;

  void Add(std::string name, std::function<void(engine::Engine&, engine::SceneObject&)> build) {
    builders_[std::move(name)] = [build](engine::Engine& e, engine::SceneObject& root) {
      build(e, root);
      return true;
    };
  }
  void AddFailing(std::string name, Builder build) {
    builders_[std::move(name)] = std::move(build);
  }

  bool Has(std::string_view name) const override {
    return builders_.find(std::string(name)) != builders_.end();
  }
  bool Build(std::string_view name, engine::Engine& e, engine::SceneObject& root,
             engine::SceneExtras&, std::string* error) override {
    auto it = builders_.find(std::string(name));
    if (it == builders_.end() || !it->second(e, root)) {
      *error = "scene \"" + std::string(name) + "\" failed to build";
      return false;
    }
    return true;
  }

 private:
  std::map<std::string, Builder> builders_;
};

// A script whose hooks are set by the test; it writes each hook it gets into the journal.
class Probe : public engine::Script {
 public:
  explicit Probe(std::string name = "probe") : name_(std::move(name)) {}
  ~Probe() override {
    if (logDestroy) Journal().push_back("~" + name_);
  }

  std::function<void(Probe&)> onStart, onUpdate, onDown, onUp, onDisable;
  std::function<void(Probe&, engine::SceneObject&)> onEnter;
  bool logUpdate = false;
  bool logDestroy = false;
  bool logDisable = false;

  void Start() override {
    Say("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    if (logUpdate) Say("Update");
    if (onUpdate) onUpdate(*this);
  }
  void OnPointerDown() override {
    Say("Down");
    if (onDown) onDown(*this);
  }
  void OnPointerUp() override {
    Say("Up");
    if (onUp) onUp(*this);
  }
  void OnTriggerEnter2D(engine::SceneObject& other) override {
    Say("Enter(" + other.name() + ")");
    if (onEnter) onEnter(*this, other);
  }

  void OnDisable() override {
    if (logDisable) Say("Disable");
    if (onDisable) onDisable(*this);
  }

  void Say(const std::string& what) { Note(engine(), name_ + "." + what); }
  const std::string& name() const { return name_; }

  using Script::StartEveryFrame;
  using Script::StartRoutine;
  using Script::StopRoutine;

 private:
  std::string name_;
};

// An object with a placement and, if `catches`, an image that catches the pointer.
inline engine::SceneObject& Make(engine::Engine& e, engine::SceneObject& parent, std::string name,
                                 engine::Vec3 local = {}, engine::Vec2 size = {100, 100},
                                 bool catches = false) {
  engine::SceneObject& o = e.CreateObject(std::move(name), parent);
  o.localPosition = local;
  o.size = size;
  if (catches) {
    o.image.emplace();
    o.image->catchesPointer = true;
  }
  return o;
}

// The centre of an object on the screen, where a finger would press it.
inline engine::Vec2 Centre(const engine::SceneObject& o) {
  const engine::Rect r = o.WorldRect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

inline Probe& AddProbe(engine::SceneObject& o, std::string name) {
  return static_cast<Probe&>(o.AddScript(std::make_unique<Probe>(std::move(name))));
}

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  void TearDown() override {
    engine_.reset();
    Journal().clear();
  }

  // Creates the engine and opens a scene "Test" built by `build`.
  void Open(std::function<void(engine::Engine&, engine::SceneObject&)> build) {
    scenes_.Add("Test", std::move(build));
    engine_ = std::make_unique<engine::Engine>(runtime_, assets_, scenes_);
    engine_->SetObserver(&runtime_);
    std::string error;
    ASSERT_TRUE(engine_->OpenScene("Test", &error)) << error;
  }
  void Frames(int count) { runtime_.Frames(*engine_, count); }
  // Steps until the engine's frame counter reads `frame`.
  void RunTo(int64_t frame) {
    while (engine_->frame() < frame) Frames(1);
  }
  engine::Engine& eng() { return *engine_; }
  engine::SceneObject* Find(std::string_view path) { return engine_->Find(path); }

  engine::HeadlessRuntime runtime_;
  engine::AssetCatalog assets_;
  TestScenes scenes_;
  std::unique_ptr<engine::Engine> engine_;
};

using Log = std::vector<std::string>;

}  // namespace enginetest
