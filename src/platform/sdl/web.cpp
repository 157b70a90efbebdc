// The browser build's hooks; see web.h. Nothing here exists in the desktop build.
#ifdef __EMSCRIPTEN__

#include "platform/sdl/web.h"

#include <emscripten.h>

#include <cstdio>
#include <deque>
#include <sstream>
#include <string>

#include "platform/play/play.h"

namespace engine::web {
namespace {

EM_JS(void, lh_scene_presented, (const char* name), {
  if (Module.onScenePresented) Module.onScenePresented(UTF8ToString(name));
});

constexpr size_t kTraceLines = 2000;  // the most recent ones are kept

struct State {
  Engine* engine = nullptr;
  GameData* data = nullptr;
  std::function<Vec2(Vec2)> toPage;
  std::function<void(bool)> away;
  std::function<int()> repaintWhole;
  WindowAudio* audio = nullptr;  // the window's sound, while it is open
  std::deque<std::string> trace;
  uint64_t traced = 0;  // lines ever recorded: a line's number, so a reader can ask for newer
  std::string reply;    // what the last exported call returned, alive until the next call
};
State& S() {
  static State s;
  return s;
}

void Record(const char* kind, std::string_view what) {
  State& s = S();
  std::ostringstream line;
  char time[32];
  std::snprintf(time, sizeof time, "%.3f", s.engine ? s.engine->time() : 0.0);
  line << ++s.traced << ' ' << time << ' ' << kind << ' ' << what;
  s.trace.push_back(line.str());
  if (s.trace.size() > kTraceLines) s.trace.pop_front();
}

class Observer : public EngineObserver {
 public:
  void OnShowHide(const SceneObject& o, bool shown) override {
    Record(shown ? "show" : "hide", o.Path());
  }
  void OnSceneLoaded(std::string_view name) override { Record("scene", name); }
  void OnLog(std::string_view line) override { Record("log", line); }
  void OnQuit() override { Record("quit", ""); }
};
Observer observer;

class Traced : public WindowAudio {
 public:
  explicit Traced(std::unique_ptr<WindowAudio> inner) : inner_(std::move(inner)) {
    S().audio = this;
  }
  ~Traced() override {
    if (S().audio == this) S().audio = nullptr;
  }
  void Play(uint64_t source, const Clip& clip, bool loop, float volume) override {
    Record("sound", clip.name);
    inner_->Play(source, clip, loop, volume);
  }
  void Stop(uint64_t source) override { inner_->Stop(source); }
  void StopAt(uint64_t source, double t) override { inner_->StopAt(source, t); }
  bool IsPlaying(uint64_t source) const override { return inner_->IsPlaying(source); }
  double Clock() const override { return inner_->Clock(); }
  void SetMasterVolume(float v) override { inner_->SetMasterVolume(v); }
  float MasterVolume() const override { return inner_->MasterVolume(); }
  void SetPaused(bool paused) override {
    Record(paused ? "pause" : "resume", "");
    inner_->SetPaused(paused);
  }
  int FilesArrived() override {
    const int started = inner_->FilesArrived();
    Record("arrived", std::to_string(started));
    return started;
  }

 private:
  std::unique_ptr<WindowAudio> inner_;
};

void JsonString(std::ostringstream& out, std::string_view s) {
  out << '"';
  for (const char c : s) {
    if (c == '"' || c == '\\')
      out << '\\' << c;
    else if (c == '\n')
      out << "\\n";
    else if (static_cast<unsigned char>(c) < 0x20)
      out << ' ';
    else
      out << c;
  }
  out << '"';
}

const char* Reply(std::string text) {
  S().reply = std::move(text);
  return S().reply.c_str();
}

}  // namespace

std::unique_ptr<WindowAudio> TracedAudio(std::unique_ptr<WindowAudio> inner) {
  return std::make_unique<Traced>(std::move(inner));
}

void Attach(Engine& engine, GameData& data, std::function<Vec2(Vec2)> toPage) {
  S().engine = &engine;
  S().data = &data;
  S().toPage = std::move(toPage);
  engine.SetObserver(&observer);
}

void Detach() {
  if (S().engine) S().engine->SetObserver(nullptr);
  S().engine = nullptr;
  S().data = nullptr;
  S().toPage = nullptr;
  S().away = nullptr;
  S().repaintWhole = nullptr;
}

void OnAway(std::function<void(bool)> handler) {
  S().away = std::move(handler);
}

void OnRepaintWhole(std::function<int()> handler) {
  S().repaintWhole = std::move(handler);
}

void FirstFramePresented() {
  static bool first = true;
  if (!first) return;
  first = false;
  EM_ASM({
    if (Module.onFirstFrame) Module.onFirstFrame();
  });
}

void FramePresented(std::string_view scene) {
  static std::string shown;  // the scene of the last frame presented
  FirstFramePresented();
  if (scene == shown) return;
  shown = scene;
  lh_scene_presented(shown.c_str());
}

// clang-format off
EM_JS(int, lh_canvas_keeps_drawing, (), {
  if (typeof GLctx === "undefined" || !GLctx) return 0;
  var a = GLctx.getContextAttributes();
  return a && a.preserveDrawingBuffer ? 1 : 0;
});
// clang-format on

bool CanvasKeepsDrawing() {
  return lh_canvas_keeps_drawing() != 0;
}

bool PageAsks(const char* name) {
  // `name` is the game's own word, never the page's text, so it can sit in the script as is.
  const std::string script =
      std::string("new URLSearchParams(location.search).has('") + name + "') ? 1 : 0";
  return emscripten_run_script_int(script.c_str()) != 0;
}

void GameQuit() {
  EM_ASM({
    if (Module.onGameQuit) Module.onGameQuit();
  });
}

}  // namespace engine::web

using engine::web::S;

extern "C" {

// Trace lines newer than line number `after` (0: all kept), one per line:
// "NUMBER TIME KIND WHAT" with KIND show, hide, sound, scene, log, quit, pause, resume or arrived
// (the files downloaded after the start are in: WHAT is how many waiting music loops started).
EMSCRIPTEN_KEEPALIVE const char* lh_trace(double after) {
  std::string out;
  for (const std::string& line : S().trace)
    if (std::stod(line.substr(0, line.find(' '))) > after) out += line + "\n";
  return engine::web::Reply(std::move(out));
}

// The current scene and game time as JSON.
EMSCRIPTEN_KEEPALIVE const char* lh_scene() {
  std::ostringstream out;
  out << "{\"running\":" << (S().engine ? "true" : "false");
  if (S().engine) {
    out << ",\"scene\":";
    engine::web::JsonString(out, S().engine->sceneName());
    out << ",\"time\":" << S().engine->time() << ",\"frame\":" << S().engine->frame()
        << ",\"width\":" << S().engine->sceneWidth() << ",\"height\":" << S().engine->sceneHeight();
  }
  out << "}";
  return engine::web::Reply(out.str());
}

// A named object (path from the scene root, names joined by '/') as JSON: whether it is found,
// shown (it and every parent), its own flag, its rect in scene pixels and in CSS pixels of the
// canvas ("page": where to touch it), its sprite and text.
EMSCRIPTEN_KEEPALIVE const char* lh_object(const char* path) {
  std::ostringstream out;
  engine::SceneObject* o = S().engine ? S().engine->Find(path) : nullptr;
  if (!o || o->destroyed()) return engine::web::Reply("{\"found\":false}");
  const engine::Rect r = o->WorldRect();
  out << "{\"found\":true,\"shown\":" << (o->activeInHierarchy() ? "true" : "false")
      << ",\"activeSelf\":" << (o->activeSelf() ? "true" : "false") << ",\"x\":" << r.x
      << ",\"y\":" << r.y << ",\"w\":" << r.w << ",\"h\":" << r.h;
  if (S().toPage) {
    const engine::Vec2 a = S().toPage({r.x, r.y}), b = S().toPage({r.x + r.w, r.y + r.h});
    out << ",\"page\":{\"x\":" << a.x << ",\"y\":" << a.y << ",\"w\":" << b.x - a.x
        << ",\"h\":" << b.y - a.y << "}";
  }
  out << ",\"children\":" << o->children().size();
  if (o->image && o->image->sprite) {
    out << ",\"sprite\":";
    engine::web::JsonString(out, o->image->sprite->name);
  }
  if (o->text) {
    out << ",\"text\":";
    engine::web::JsonString(out, o->text->text);
  }
  out << "}";
  return engine::web::Reply(out.str());
}

// Scripted play (the text of a .play file) on the headless runtime with the packed scenes and
// assets, beside the running game. Returns "STATUS\nOUTPUT": 0 when every expectation held.
EMSCRIPTEN_KEEPALIVE const char* lh_run_play(const char* text, const char* name, int trace) {
  if (!S().data) return engine::web::Reply("2\nthe game is not running\n");
  // The window reads the scene files one a frame after the first: a play needs them all now.
  std::string error;
  if (!S().data->scenes->LoadLater(&error)) return engine::web::Reply("2\n" + error + "\n");
  std::ostringstream out;
  engine::PlayOptions options;
  options.trace = trace != 0;
  const int status =
      engine::RunPlayText(text, name, S().data->assets, *S().data->scenes, options, out);
  return engine::web::Reply(std::to_string(status) + "\n" + out.str());
}

// Presses the back key (what Escape does), for the page's own back handling.
EMSCRIPTEN_KEEPALIVE void lh_back() {
  if (S().engine) S().engine->PressBack();
}

// The page's word that the game is away (1: a hidden tab, or the tablet held upright) or back (0).
EMSCRIPTEN_KEEPALIVE void lh_away(int away) {
  if (S().away) S().away(away != 0);
}

// For the browser test: paints the frame on screen again, everything (see OnRepaintWhole).
EMSCRIPTEN_KEEPALIVE int lh_repaint_whole() {
  return S().repaintWhole ? S().repaintWhole() : 0;
}

// The page's word that the files it downloaded after the start are in place.
EMSCRIPTEN_KEEPALIVE void lh_files_arrived() {
  if (S().audio) S().audio->FilesArrived();
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
