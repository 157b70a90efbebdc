// A test fixture that plays the real game: the real pictures, sounds, script classes and scene
// files on the headless runtime, with small helpers to touch objects by their scene path.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/game.h"
#include "platform/engine.h"
#include "platform/game_data.h"
#include "platform/headless/headless.h"

namespace testing_support {

// Loaded once per test binary: parsing every scene file is not what a test checks.
inline engine::GameData& RealGame() {
  static engine::GameData* data = [] {
    auto* d = new engine::GameData;
    d->assetsDir = LITTLEHOUSE_ASSETS_DIR;
    d->soundsDir = LITTLEHOUSE_SOUNDS_DIR;
    game::RegisterScripts(d->registry);
    std::string error;
    if (!d->Load(&error)) {
      ADD_FAILURE() << error;
    }
    return d;
  }();
  return *data;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { game::ResetStatics(); }

  // Opens a scene as at launch (after setting the screen and platform if wanted).
  void Open(const std::string& scene, uint64_t seed = 1) {
    engine_ = std::make_unique<engine::Engine>(runtime, RealGame().assets, *RealGame().scenes);
    engine_->SetObserver(&runtime);
    engine_->random().Seed(seed);
    std::string error;
    ASSERT_TRUE(engine_->OpenScene(scene, &error)) << error;
    Frames(1);
  }

  engine::Engine& eng() { return *engine_; }
  engine::SceneObject& Obj(const std::string& path) {
    engine::SceneObject* o = engine_->Find(path);
    // Thrown, not returned: the test stops here, failed, with the object named.
    if (!o) throw std::runtime_error("no object at " + path + " in " + engine_->sceneName());
    return *o;
  }
  bool Exists(const std::string& path) { return engine_->Find(path) != nullptr; }
  static engine::Vec2 Centre(const engine::SceneObject& o) {
    const engine::Rect r = o.WorldRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  void Frames(int n) { runtime.Frames(*engine_, n); }
  void Seconds(double s) { runtime.Seconds(*engine_, s); }
  // Press, release 3 frames later, one more frame: as a child's quick tap.
  void Tap(const std::string& path) {
    const engine::Vec2 p = Centre(Obj(path));
    runtime.Press(p.x, p.y);
    Frames(3);
    runtime.Release(p.x, p.y);
    Frames(1);
  }
  void Press(const std::string& path, int pointer = 0) {
    const engine::Vec2 p = Centre(Obj(path));
    runtime.Press(p.x, p.y, pointer);
    Frames(1);
  }
  void MoveTo(engine::Vec2 p, int pointer = 0) {
    runtime.Move(p.x, p.y, pointer);
    Frames(1);
  }
  void Release(int pointer = 0) {
    const engine::Vec2 p = engine_->pointerPosition();
    runtime.Release(p.x, p.y, pointer);
    Frames(1);
  }
  // Press on `from`, move onto `to` over 10 frames, hold 3 frames, release.
  void Drag(const std::string& from, const std::string& to) {
    const engine::Vec2 a = Centre(Obj(from)), b = Centre(Obj(to));
    runtime.Press(a.x, a.y);
    Frames(1);
    for (int i = 1; i <= 10; ++i) MoveTo({a.x + (b.x - a.x) * i / 10, a.y + (b.y - a.y) * i / 10});
    Frames(3);
    runtime.Release(b.x, b.y);
    Frames(1);
  }
  // Was the clip started since the given index into runtime.heard()?
  bool StartedSince(size_t from, const std::string& clip) const {
    const auto& h = runtime.heard();
    for (size_t i = from; i < h.size(); ++i)
      if (h[i].kind == engine::HeardEvent::Kind::kSoundStart && h[i].what == clip) return true;
    return false;
  }

  engine::HeadlessRuntime runtime;

 private:
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
