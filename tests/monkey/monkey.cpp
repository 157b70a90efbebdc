/*
 * Plays the game headless with random input drawn from one seed and checks the caller's rules
 * after each frame. Each act picks a tap, a drag, a second finger or a pause, hands it to the
 * runtime and writes it down as a scripted-play command before the frames run. Frame is the hub:
 * it advances the engine, notes the scene, applies the rules and, when the game quits, goes
 * through Start to a fresh process. A failure clears report_.ok, which the loops test, and the
 * replay is then kept; otherwise it is deleted.
 */
#include "monkey.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "game/game.h"
#include "platform/random.h"

namespace monkey {
namespace {

// Reads this process's resident memory from Linux's status file; where that file does not exist
// the stream yields no lines and the result is 0. The prefix is six characters long, and stol
// skips the blanks after it and stops before the unit.
long ResidentKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

using engine::Engine;
using engine::SceneObject;
using engine::Vec2;

// Objects that catch the pointer now: what a child's finger is drawn to.
void Touchable(SceneObject& o, std::vector<SceneObject*>& out) {
  // An inactive or destroyed object ends the walk for its whole subtree, while a disabled image
  // leaves out only the object itself, since its children may still catch the pointer.
  if (!o.activeSelf() || o.destroyed()) return;
  if (o.image && o.image->enabled && o.image->catchesPointer) out.push_back(&o);
  for (auto& c : o.children()) Touchable(*c, out);
}

Vec2 Centre(const SceneObject& o) {
  const engine::Rect r = o.WorldRect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

class Child {
 public:
  // Options and rules are kept by reference and must outlive the child. The dice are separate from
  // the engine's generator, so the child's choices use up none of the game's rolls and a replay
  // can repeat those from the seed alone. Seed 1 gives 1 * 7919 + 13 = 7932.
  Child(engine::GameData& game, const Options& options, const std::vector<Invariant>& rules)
      : game_(game), options_(options), rules_(rules), dice_(options.seed * 7919 + 13) {
    replayFile_ = options.failureFile.empty() ? "monkey-" + std::to_string(options.seed) + ".play"
                                              : options.failureFile;
  }

  Report Play() {
    Start();
    const uint64_t totalFrames =
        static_cast<uint64_t>(options_.minutes * 60.0 / engine::HeadlessRuntime::kStep);
    // The budget is tested only between acts, so a run can end some frames past it, for instance
    // when a long wait began just before the limit.
    while (report_.ok && report_.frames < totalFrames) {
      Act();
      // Zero means not sampled yet, so the figures come from the first act that ends at or after
      // frame 3600.
      if (report_.frames >= firstMinute_ && report_.objectsAtFirstMinute == 0) {
        report_.objectsAtFirstMinute = engine_->objectCount();
        report_.rssKbAtFirstMinute = ResidentKb();
      }
    }
    report_.simulatedMinutes =
        static_cast<double>(report_.frames) * engine::HeadlessRuntime::kStep / 60.0;
    report_.objectsAtEnd = engine_ ? engine_->objectCount() : 0;
    report_.rssKbAtEnd = ResidentKb();
    return report_;
  }

  const std::deque<std::string>& recent() const { return recent_; }

 private:
  static constexpr uint64_t firstMinute_ = 3600;

  void Start() {
    engine_.reset();  // before the device it speaks to
    runtime_ = std::make_unique<engine::HeadlessRuntime>();
    runtime_->RecordShowHide(false);
    // Each fresh process on another device: phones, tablets, a desktop window.
    struct Screen {
      int w, h;
      bool android;
    };
    static constexpr Screen kScreens[] = {
        {1920, 1080, false}, {2400, 1080, true}, {1280, 800, true}, {2560, 1080, false}};
    // Restarts walk through the list and wrap round: restart 0 gets the 1920x1080 desktop, restart
    // 5 gets entry 1, 2400x1080 on Android.
    const Screen& screen = kScreens[report_.restarts % std::size(kScreens)];
    runtime_->SetScreen(screen.w, screen.h);
    runtime_->SetAndroid(screen.android);
    engine_ = std::make_unique<Engine>(*runtime_, game_.assets, *game_.scenes);
    engine_->SetObserver(runtime_.get());
    // A fresh process: statics as at launch.
    game::ResetStatics();
    // Each process has its own seed, and the replay records that one: seed 5 after two restarts
    // writes `seed 7`, though the header still names 5.
    const uint64_t seed = options_.seed + report_.restarts;
    engine_->random().Seed(seed);
    // The replay is written as the child plays, so an hour of it costs no memory; it starts
    // again with every fresh process.
    replay_.close();
    replay_.open(replayFile_, std::ios::trunc);
    replay_ << "# Monkey inputs (seed " << options_.seed << "); replay: littlehouse --play FILE\n";
    recent_.clear();
    Say("screen " + std::to_string(screen.w) + " " + std::to_string(screen.h));
    Say(std::string("platform ") + (screen.android ? "android" : "desktop"));
    Say("seed " + std::to_string(seed));
    Say("start \"" + game_.launchScene() + "\"");
    std::string error;
    if (!engine_->OpenScene(game_.launchScene(), &error)) Fail(error);
    // This first frame needs no command of its own, because `start` runs one in scripted play.
    Frame();
  }

  void Say(std::string command) {
    replay_ << command << "\n";
    recent_.push_back(std::move(command));
    if (recent_.size() > 30) recent_.pop_front();
  }

  // Any call may replace engine_ and runtime_, since a quit leads to Start, which runs the new
  // process's first frame through here again. Pointers to scene objects must therefore not be kept
  // across it; the acts carry only positions.
  void Frame() {
    runtime_->Frames(*engine_, 1);
    ++report_.frames;
    if (std::find(report_.scenesSeen.begin(), report_.scenesSeen.end(), engine_->sceneName()) ==
        report_.scenesSeen.end())
      report_.scenesSeen.push_back(engine_->sceneName());
    for (const Invariant& rule : rules_) {
      if (!report_.ok) return;
      const std::string broken = rule(*engine_, *runtime_);
      if (!broken.empty()) Fail(broken);
    }
    if (engine_->quitRequested()) {
      ++report_.restarts;
      Start();
    }
  }

  void Fail(const std::string& what) {
    report_.ok = false;
    std::ostringstream s;
    s << what << " (seed " << options_.seed << ", frame " << report_.frames << ", scene \""
      << (engine_ ? engine_->sceneName() : "") << "\")";
    report_.failure = s.str();
  }

  // The commands of scripted play, each with the frames it lets pass.
  void Press(Vec2 p) {
    runtime_->Press(p.x, p.y);
    // Written before the frame runs: if that frame quits the game, Start truncates the replay, and
    // a later write would put this input into the next process's file.
    Say("press " + Num(p.x) + " " + Num(p.y));
    Frame();
  }
  void Move(Vec2 p) {
    runtime_->Move(p.x, p.y);
    Say("move " + Num(p.x) + " " + Num(p.y));
    Frame();
  }
  void Release() {
    // The scripted `release` has no coordinates, so the finger lifts where the engine last saw the
    // pointer.
    const Vec2 p = engine_->pointerPosition();
    runtime_->Release(p.x, p.y);
    Say("release");
    Frame();
  }
  void Wait(int frames) {
    if (frames <= 0) return;
    Say("frames " + std::to_string(frames));
    for (int i = 0; i < frames && report_.ok; ++i) Frame();
  }
  static std::string Num(float v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(1) << v;
    return s.str();
  }

  Vec2 Anywhere() {
    return {static_cast<float>(dice_.Range(0, static_cast<int>(engine_->sceneWidth()))),
            static_cast<float>(dice_.Range(0, 1080))};
  }
  Vec2 SomethingTouchable() {
    touchable_.clear();
    Touchable(engine_->root(), touchable_);
    if (touchable_.empty()) return Anywhere();
    // Range leaves out its upper bound, so the size gives a valid index.
    SceneObject* o =
        touchable_[static_cast<size_t>(dice_.Range(0, static_cast<int>(touchable_.size())))];
    return Centre(*o);
  }
  Vec2 SomeTriggerBody() {
    bodies_.clear();
    auto visit = [&](auto& self, SceneObject& o) -> void {
      if (!o.activeSelf() || o.destroyed()) return;
      if (o.trigger) bodies_.push_back(&o);
      for (auto& c : o.children()) self(self, *c);
    };
    visit(visit, engine_->root());
    if (bodies_.empty()) return Anywhere();
    return Centre(*bodies_[static_cast<size_t>(dice_.Range(0, static_cast<int>(bodies_.size())))]);
  }

  void Act() {
    ++report_.inputs;
    const int roll = dice_.Range(0, 100);
    if (roll < 40) {  // a tap on something that looks tappable
      Press(SomethingTouchable());
      Wait(dice_.Range(0, 6));
      Release();
    } else if (roll < 65) {  // a drag, often onto a drop target
      Press(SomethingTouchable());
      const Vec2 from = engine_->pointerPosition();
      // Two draws in three aim at a trigger body: the draw is 0, 1 or 2, and only 0 goes anywhere.
      const Vec2 to = dice_.Range(0, 3) ? SomeTriggerBody() : Anywhere();
      const int steps = dice_.Range(1, 15);
      // Because i runs up to steps, the last move lands on the target: from x 100 to 400 in 3
      // steps visits 200, 300 and 400.
      for (int i = 1; i <= steps && report_.ok; ++i)
        Move({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
      if (dice_.Range(0, 4) == 0) SecondFinger();
      Wait(dice_.Range(0, 4));
      Release();
    } else if (roll < 75) {  // a tap anywhere
      Press(Anywhere());
      Release();
    } else if (roll < 80) {
      SecondFinger();
    } else {  // watching what happens
      Wait(dice_.Range(1, 120));
    }
  }

  // Another finger comes down and lifts while the first may be held. Scripted play speaks of
  // one pointer only, so the replay carries it as a comment.
  void SecondFinger() {
    const Vec2 p = SomethingTouchable();
    runtime_->Press(p.x, p.y, 1);
    Say("# second finger down at " + Num(p.x) + " " + Num(p.y));
    Frame();
    runtime_->Release(p.x, p.y, 1);
    Say("# second finger up");
    Frame();
  }

  engine::GameData& game_;
  const Options& options_;
  const std::vector<Invariant>& rules_;
  engine::Random dice_;
  // Declared ahead of engine_, so that it is destroyed after the engine that uses it.
  std::unique_ptr<engine::HeadlessRuntime> runtime_;
  std::unique_ptr<Engine> engine_;
  Report report_;
  std::string replayFile_;
  std::ofstream replay_;
  std::deque<std::string> recent_;
  std::vector<SceneObject*> touchable_, bodies_;

 public:
  const std::string& replayFile() const { return replayFile_; }
  void FinishReplay(bool keep) {
    if (keep) replay_ << "# failed here: " << report_.failure << "\n";
    replay_.close();
    if (!keep) std::remove(replayFile_.c_str());
  }
};

}  // namespace

Report Run(engine::GameData& game, const Options& options, const std::vector<Invariant>& rules,
           std::ostream& log) {
  Child child(game, options, rules);
  Report report = child.Play();
  child.FinishReplay(!report.ok);
  if (!report.ok) {
    log << "monkey: " << report.failure << "\n"
        << "monkey: the inputs that led there are in " << child.replayFile()
        << " (run it with littlehouse --play); the last ones:\n";
    for (const std::string& c : child.recent()) log << "  " << c << "\n";
  }
  return report;
}

}  // namespace monkey
