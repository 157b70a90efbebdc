// Tiny script classes and a small catalog for tests of scene files and scripted play. Each class
// declares only what its tests wire, since every declared field must be wired.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/scene_files.h"
#include "platform/script.h"
#include "platform/script_registry.h"

namespace lhtest {

using engine::AudioRef;
using engine::ObjRef;
using engine::SceneObject;
using engine::Sprite;

// One object field and two handlers: one without an argument, one taking an object.
class Holder : public engine::Script {
 public:
  ObjRef target;
  int presses = 0;
  std::string picked;
  void Bind(engine::Binder& b) override {
    b.Field("target", target);
    b.Handler("Press", &Holder::Press);
    b.Handler("Pick", &Holder::Pick);
  }
  void Press() { ++presses; }
  void Pick(SceneObject* o) { picked = o ? o->Path() : "(none)"; }
};

class Lister : public engine::Script {
 public:
  std::vector<ObjRef> items;
  void Bind(engine::Binder& b) override { b.Field("items", items); }
};

class Sounder : public engine::Script {
 public:
  AudioRef sound;
  void Bind(engine::Binder& b) override { b.Field("sound", sound); }
};

class Painter : public engine::Script {
 public:
  const Sprite* picture = nullptr;
  std::vector<const Sprite*> pictures;
  void Bind(engine::Binder& b) override {
    b.Field("picture", picture);
    b.Field("pictures", pictures);
  }
};

// Every kind of field at once.
class Kinds : public engine::Script {
 public:
  ObjRef one;
  std::vector<ObjRef> many;
  AudioRef sound;
  const Sprite* picture = nullptr;
  std::vector<const Sprite*> pictures;
  void Bind(engine::Binder& b) override {
    b.Field("one", one);
    b.Field("many", many);
    b.Field("sound", sound);
    b.Field("picture", picture);
    b.Field("pictures", pictures);
  }
};

// A script with nothing to wire.
class Plain : public engine::Script {};

inline void RegisterTestScripts(engine::ScriptRegistry& r) {
  r.Add<Holder>("Holder");
  r.Add<Lister>("Lister");
  r.Add<Sounder>("Sounder");
  r.Add<Painter>("Painter");
  r.Add<Kinds>("Kinds");
  r.Add<Plain>("Plain");
}

inline void FillTestCatalog(engine::AssetCatalog& c) {
  c.AddSprite({"cup", 100, 80, {}, {}});
  c.AddSprite({"star", 60, 60, {}, {}});
  c.AddSprite({"moon", 50, 70, {}, {}});
  c.AddSprite({"sun", 90, 90, {}, {}});
  c.AddClip({"ding", {}, 0.2});
  c.AddClip({"hum", {}, 1.0});
}

// Test scripts, a catalog, scene files and a headless engine on one screen.
struct Stage {
  engine::AssetCatalog assets;
  engine::ScriptRegistry registry;
  engine::SceneFiles files{registry, assets};
  engine::HeadlessRuntime runtime;
  engine::Engine engine{runtime, assets, files};

  explicit Stage(int screenWidth = 1920, int screenHeight = 1080)
      : runtime(screenWidth, screenHeight) {
    RegisterTestScripts(registry);
    FillTestCatalog(assets);
    engine.SetObserver(&runtime);
  }
};

}  // namespace lhtest
