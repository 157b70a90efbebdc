// Headless frames of each scene, scene loads, tag look-up and duplicate/destroy on the real game.
// Run: cmake -S . -B build -DLITTLEHOUSE_BENCH=ON && cmake --build build --target bench_engine
//      && build/bench/bench_engine
#include <benchmark/benchmark.h>
#ifdef LITTLEHOUSE_WINDOW
#include <SDL_image.h>
#include <SDL_ttf.h>
#endif

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "counting_allocator.h"
#include "game/game.h"
#include "platform/engine.h"
#include "platform/game_data.h"
#include "platform/headless/headless.h"
#ifdef LITTLEHOUSE_WINDOW
#include "platform/sdl/letterbox.h"
#include "platform/sdl/picture_scales.h"
#include "platform/sdl/pictures.h"
#include "platform/sdl/renderer.h"
#endif

namespace {

engine::GameData& Game() {
  static engine::GameData* data = [] {
    auto* d = new engine::GameData;
    d->assetsDir = LITTLEHOUSE_ASSETS_DIR;
    d->soundsDir = LITTLEHOUSE_SOUNDS_DIR;
#ifdef LITTLEHOUSE_PICTURES_DIR
    d->picturesDir = LITTLEHOUSE_PICTURES_DIR;
#endif
    game::RegisterScripts(d->registry);
    std::string error;
    if (!d->Load(&error)) {
      fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
    return d;
  }();
  return *data;
}

struct Session {
  engine::HeadlessRuntime runtime;
  std::unique_ptr<engine::Engine> engine;

  explicit Session(const std::string& scene) {
    runtime.RecordShowHide(false);
    engine = std::make_unique<engine::Engine>(runtime, Game().assets, *Game().scenes);
    std::string error;
    if (!engine->OpenScene(scene, &error)) {
      fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
  }
  void Frames(int n) { runtime.Frames(*engine, n); }
  engine::SceneObject* Find(const std::string& path) { return engine->Find(path); }
  void Tap(const std::string& path) {
    if (engine::SceneObject* o = Find(path)) {
      const engine::Rect r = o->WorldRect();
      runtime.Press(r.x + r.w / 2, r.y + r.h / 2);
      Frames(3);
      runtime.Release(r.x + r.w / 2, r.y + r.h / 2);
      Frames(1);
    }
  }
};

// The busiest moment of a scene: what the child has done before the measured frames.
struct Moment {
  const char* name;
  const char* scene;
  std::function<void(Session&)> setUp;
  int iterations = 0;  // frames measured when the moment lasts only so long; 0: as many as needed
};

void Press(Session& s, const std::string& path) {
  const engine::Rect r = s.Find(path)->WorldRect();
  s.runtime.Press(r.x + r.w / 2, r.y + r.h / 2);
  s.Frames(1);
}
void MoveTo(Session& s, float x, float y) {
  s.runtime.Move(x, y);
  s.Frames(1);
}

const std::vector<Moment>& Moments() {
  static const std::vector<Moment> moments = {
      {"hub", "House Scene", [](Session& s) { s.Frames(60); }},
      // An egg held under the finger over the cake screen, two ingredients already in the bowl.
      {"cake_mid_drag", "Kitchen Scene",
       [](Session& s) {
         s.Tap("Kitchen/KitchenScreen/CakeEntry");
         for (const char* thing : {"Kitchen/CakeScreen/Milk", "Kitchen/CakeScreen/Salt"}) {
           Press(s, thing);
           const engine::Rect bowl = s.Find("Kitchen/CakeScreen/Bowl")->WorldRect();
           MoveTo(s, bowl.x + bowl.w / 2, bowl.y + bowl.h / 2);
           s.runtime.Release(bowl.x + bowl.w / 2, bowl.y + bowl.h / 2);
           s.Frames(10);
         }
         Press(s, "Kitchen/CakeScreen/Eggs");
         MoveTo(s, 700, 300);
       }},
      // The cake's celebration: clapping hands, confetti raining and bursting (4 s of frames).
      {"cake_celebration", "Kitchen Scene",
       [](Session& s) {
         s.Tap("Kitchen/KitchenScreen/CakeEntry");
         for (const char* thing : {"Eggs", "Milk", "Butter", "Salt", "Sugar", "Flour"}) {
           Press(s, std::string("Kitchen/CakeScreen/") + thing);
           const engine::Rect bowl = s.Find("Kitchen/CakeScreen/Bowl")->WorldRect();
           MoveTo(s, bowl.x + bowl.w / 2, bowl.y + bowl.h / 2);
           s.runtime.Release(bowl.x + bowl.w / 2, bowl.y + bowl.h / 2);
           s.Frames(10);
         }
         while (!s.Find("Kitchen/CakeScreen/Clap")->activeInHierarchy()) s.Frames(1);
         s.Frames(10);
       },
       240},
      // Every loose thing still lying about, the panel blinking.
      {"living_room_all_items", "Living Room Scene 1", [](Session& s) { s.Frames(60 * 6); }},
      // The living room tidied: the clap overlay's hands and confetti (4 s of frames).
      {"living_room_finish", "Living Room Scene 1",
       [](Session& s) {
         s.Frames(60);  // the loading picture lifts
         s.Tap("LivingRoom/Room/Painting");
         for (const auto& [thing, place] : {std::pair{"FloorBooks", "Bookshelf"},
                                            {"WindowCushion", "Couch"},
                                            {"FloorLamp", "LampTable"},
                                            {"CouchMug", "MugTable"},
                                            {"FloorPens", "Sideboard"},
                                            {"WateringCan", "Plant"},
                                            {"FloorTrash", "Bin"}}) {
           Press(s, std::string("LivingRoom/Foreground/") + thing);
           const engine::Rect r = s.Find(std::string("LivingRoom/Room/") + place)->WorldRect();
           MoveTo(s, r.x + r.w / 2, r.y + r.h / 2);
           s.Frames(3);  // the copy touches its place
           s.runtime.Release(r.x + r.w / 2, r.y + r.h / 2);
           s.Frames(10);
         }
         for (int i = 0; i < 600 && !s.Find("LivingRoom/Clap")->activeInHierarchy(); ++i)
           s.Frames(1);
         if (!s.Find("LivingRoom/Clap")->activeInHierarchy()) {
           fprintf(stderr, "living_room_finish: the room was not tidied\n");
           std::exit(2);
         }
         s.Frames(10);
       },
       240},
      // The closet hunt with the popup up and, after a find, the clap overlay (4 s of frames).
      {"closet_popup_and_overlay", "Room Scene",
       [](Session& s) {
         s.Tap("RoomCanvas/ClosetButton");
         s.Frames(70);  // the popup shows the first target
         const engine::SceneObject* img = s.Find("ClosetCanvas/Popup/CollectibleImg");
         for (auto& c : s.Find("ClosetCanvas")->children())
           if (c->activeInHierarchy() && c.get() != img && c->image && img->image &&
               c->image->sprite == img->image->sprite && c->button) {
             s.Tap(c->Path());
             break;
           }
         s.runtime.Press(100, 1000);  // a wrong tap brings the popup back over the overlay
         s.Frames(3);
         s.runtime.Release(100, 1000);
         s.Frames(1);
       },
       240},
  };
  return moments;
}

void Frame(benchmark::State& state, const Moment& m) {
  Session s(m.scene);
  m.setUp(s);
  s.Frames(2);  // let the set-up's own work settle
  // Each iteration is one frame; the held pointer keeps a drag going throughout.
  const uint64_t before = bench::Allocations();
  int64_t frames = 0;
  int64_t moving = 0;  // frames in which something drawn moved (confetti, clips)
  for (auto _ : state) {
    s.runtime.Frames(*s.engine, 1);
    ++frames;
    moving += s.engine->motion().moving() ? 1 : 0;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
  state.counters["objects"] = static_cast<double>(s.engine->objectCount());
  state.counters["moving"] = static_cast<double>(moving) / static_cast<double>(frames);
}

void LoadScene(benchmark::State& state, const std::string& scene) {
  Session s(scene);
  for (auto _ : state) {
    std::string error;
    if (!s.engine->OpenScene(scene, &error)) state.SkipWithError(error.c_str());
  }
}

#ifdef LITTLEHOUSE_WINDOW
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Every picture the scene's objects name, shown or hidden, once each (emoji glyphs are the
// font's and not counted here); `shown`: only those of objects shown, as the window draws them.
void AddPictures(const engine::SceneObject& root, bool shown,
                 std::vector<const engine::Sprite*>& sprites) {
  std::set<const engine::Sprite*> seen(sprites.begin(), sprites.end());
  auto visit = [&](auto& self, const engine::SceneObject& o) -> void {
    if (shown && (!o.activeSelf() || o.destroyed())) return;  // its whole subtree hidden
    if (o.image && o.image->sprite && !o.image->sprite->file.empty() &&
        (!shown || o.DrawsImage()) && seen.insert(o.image->sprite).second)
      sprites.push_back(o.image->sprite);
    for (auto& c : o.children()) self(self, *c);
  };
  visit(visit, root);
}

// `sprites` decoded the way the window decodes them, at their native size times `drawn`: an SVG's
// pre-rendered PNG from the build on the window's decoding threads, all asked for at once and then
// waited for (no checksums, as the window); a PNG sprite, or an SVG the build made no pictures
// of, on this thread at its native size. False when one did not decode.
bool DecodeAll(const engine::PictureFiles& files, const std::vector<const engine::Sprite*>& sprites,
               float drawn, std::vector<std::unique_ptr<engine::PictureLoad>>& loads) {
  bool failed = false;
  for (const engine::Sprite* sprite : sprites) {
    const bool svg = sprite->file.extension() == ".svg";
    if (svg && files.HasPictures(*sprite)) {
      loads.push_back(files.Start(*sprite, engine::ScaledSize(sprite->width, drawn),
                                  engine::ScaledSize(sprite->height, drawn)));
      continue;
    }
    bool pictures = false;
    SDL_Surface* surface = svg ? files.LoadSvg(*sprite, sprite->width, sprite->height, pictures)
                               : engine::LoadPng(*sprite);
    failed = failed || !surface;
    SDL_FreeSurface(surface);
  }
  for (const auto& load : loads) {
    load->Step(~Uint64{0});
    SDL_Surface* surface = load->Take();
    failed = failed || !surface;
    SDL_FreeSurface(surface);
  }
  loads.clear();
  return !failed;
}

// The scene built, then the pictures a window switching to it decodes, at their native size
// times `drawn` (0.5: a 1280x720 window, half the stage; 1.5: 3840x2160; the window picks the
// smallest pre-rendered set at or above the size drawn). The window decodes a picture when it
// first draws it: at a switch those of the objects shown as the scene is built and after its
// first frame (its scripts' Start and onOpen), both taken here, that frame run; a hidden screen's
// when it is first shown. `every`: every picture the scene names, shown or hidden, no frame run
// (what this measured until the window's switch was followed). No textures are made.
void LoadSceneWithPictures(benchmark::State& state, const std::string& scene, float drawn,
                           bool every) {
  Session s(scene);
  const engine::PictureFiles files(Game().picturesDir);  // its threads made once, as the window's
  std::vector<std::unique_ptr<engine::PictureLoad>> loads;
  std::vector<const engine::Sprite*> sprites;
  const double cpuBefore = ProcessCpuMs();
  for (auto _ : state) {
    std::string error;
    if (!s.engine->OpenScene(scene, &error)) state.SkipWithError(error.c_str());
    sprites.clear();
    AddPictures(s.engine->root(), !every, sprites);
    if (!every) {
      s.Frames(1);
      AddPictures(s.engine->root(), true, sprites);
    }
    if (!DecodeAll(files, sprites, drawn, loads)) state.SkipWithError("a picture did not decode");
  }
  state.counters["pictures"] = double(sprites.size());
  // Every thread's CPU time, the decoders' too: less swayed by a busy machine than the wall clock.
  state.counters["process_cpu_ms"] =
      benchmark::Counter(ProcessCpuMs() - cpuBefore, benchmark::Counter::kAvgIterations);
}

// What LoadSceneWithPictures measured before the window decoded on threads: every picture the
// scene names decoded at its native size with SDL_image (checksums verified), one after the
// other: an SVG's pre-rendered PNG when the build made one, else the SVG rasterized.
void LoadSceneWithPicturesSerial(benchmark::State& state, const std::string& scene) {
  Session s(scene);
  const std::filesystem::path& pictures = Game().picturesDir;
  for (auto _ : state) {
    std::string error;
    if (!s.engine->OpenScene(scene, &error)) state.SkipWithError(error.c_str());
    std::vector<const engine::Sprite*> sprites;
    AddPictures(s.engine->root(), false, sprites);
    for (const engine::Sprite* sprite : sprites) {
      std::filesystem::path file = sprite->file;
      if (!pictures.empty() && file.extension() == ".svg" &&
          std::filesystem::exists(pictures / (sprite->name + ".png")))
        file = pictures / (sprite->name + ".png");
      if (SDL_Surface* surface = IMG_Load(file.c_str()))
        SDL_FreeSurface(surface);
      else
        state.SkipWithError(IMG_GetError());
    }
  }
}

// The window's first frame of a scene with nothing cached, the longest a scene switch can take to
// show: the scene built, then drawn by the window's renderer into a 1280x720 software canvas
// (pictures decoded at the size shown, glyphs and text rendered). `svg`: without the pre-rendered
// pictures, as before the build made them.
bool SdlStarted() {
  static const bool sdl = [] {
    SDL_Init(0);
    IMG_Init(IMG_INIT_PNG);
    return TTF_Init() == 0;
  }();
  return sdl;
}

void FirstFrame(benchmark::State& state, const std::string& scene, bool svg) {
  if (!SdlStarted()) state.SkipWithError("SDL_ttf does not start");
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
  Session s(scene);
  const engine::Letterbox box =
      engine::Letterbox::Fit(s.engine->sceneWidth(), s.engine->sceneHeight(), 1280, 720);
  for (auto _ : state) {
    engine::SceneRenderer draw(renderer, svg ? std::filesystem::path() : Game().picturesDir);
    std::string error;
    if (!s.engine->OpenScene(scene, &error)) state.SkipWithError(error.c_str());
    draw.Collect(*s.engine, box);
    draw.Draw(box);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(canvas);
}

// The window's drawing of a busy moment at a window size, textures warm, with SDL's software
// renderer into a canvas of that size (what the window does without a GPU, less the copy to the
// screen): one engine frame and one drawn frame per iteration.
void Drawn(benchmark::State& state, const Moment& m, int w, int h, bool changesOnly) {
  if (!SdlStarted()) state.SkipWithError("SDL_ttf does not start");
  // The pixel format an X11 window of 24 bits gives the software renderer.
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
  Session s(m.scene);
  m.setUp(s);
  const engine::Letterbox box =
      engine::Letterbox::Fit(s.engine->sceneWidth(), s.engine->sceneHeight(), float(w), float(h));
  engine::SceneRenderer draw(renderer, Game().picturesDir);
  draw.DrawChangesOnly(changesOnly);
  // Two frames decode what shows; the measured ones then only draw.
  for (int i = 0; i < 2; ++i) {
    s.Frames(1);
    draw.Collect(*s.engine, box);
    draw.Draw(box);
  }
  for (auto _ : state) {
    s.Frames(1);
    draw.Collect(*s.engine, box);
    draw.Draw(box);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(canvas);
}
#endif

void FindWithTag(benchmark::State& state) {
  Session s("House Scene");
  for (auto _ : state) benchmark::DoNotOptimize(s.engine->FindWithTag("no such tag"));
}

void DuplicateDestroy(benchmark::State& state) {
  Session s("House Scene");
  engine::SceneObject* hub = s.Find("Hub");
  engine::SceneObject* panel = s.Find("Hub/MainMenu");
  for (auto _ : state) {
    engine::SceneObject& copy = s.engine->Duplicate(*panel, *hub);
    s.engine->Destroy(copy);
    s.Frames(1);
  }
}

const bool registered = [] {
  for (const Moment& m : Moments()) {
    auto* b = benchmark::RegisterBenchmark((std::string("Frame/") + m.name).c_str(),
                                           [&m](benchmark::State& st) { Frame(st, m); });
    if (m.iterations > 0) b->Iterations(m.iterations);
  }
  for (const std::string& scene : Game().scenes->sceneNames())
    benchmark::RegisterBenchmark(("LoadScene/" + scene).c_str(), [scene](benchmark::State& st) {
      LoadScene(st, scene);
    })->Unit(benchmark::kMillisecond);
#ifdef LITTLEHOUSE_WINDOW
  for (const std::string& scene : Game().scenes->sceneNames()) {
    for (const bool every : {false, true})
      for (const auto& [drawn, size] :
           {std::pair{1.0f, ""}, {0.5f, "At1280x720"}, {1.5f, "At3840x2160"}})
        benchmark::RegisterBenchmark(
            ((every ? "LoadSceneWithEveryPicture" : "LoadSceneWithPictures") + std::string(size) +
             "/" + scene)
                .c_str(),
            [scene, drawn, every](benchmark::State& st) {
              LoadSceneWithPictures(st, scene, drawn, every);
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();  // the decoding is on other threads
    benchmark::RegisterBenchmark(
        ("LoadSceneWithPicturesSerial/" + scene).c_str(),
        [scene](benchmark::State& st) { LoadSceneWithPicturesSerial(st, scene); })
        ->Unit(benchmark::kMillisecond);
  }
  for (const bool changesOnly : {false, true})
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{3840, 2160}})
      for (const Moment& m : Moments()) {
        auto* b = benchmark::RegisterBenchmark(
            ((changesOnly ? "DrawnChanges/" : "Drawn/") + std::string(m.name) + "/" +
             std::to_string(w) + "x" + std::to_string(h))
                .c_str(),
            [&m, w, h, changesOnly](benchmark::State& st) { Drawn(st, m, w, h, changesOnly); });
        b->Unit(benchmark::kMillisecond);
        if (m.iterations) b->Iterations(m.iterations);
      }
  for (const bool svg : {false, true})
    for (const std::string& scene : Game().scenes->sceneNames())
      benchmark::RegisterBenchmark(
          ((svg ? "FirstFrameFromSvg/" : "FirstFrame/") + scene).c_str(),
          [scene, svg](benchmark::State& st) { FirstFrame(st, scene, svg); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
#endif
  benchmark::RegisterBenchmark("FindWithTag/miss", FindWithTag);
  benchmark::RegisterBenchmark("DuplicateDestroy/menu", DuplicateDestroy);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
