/*
 * Runs the engine by hand-fed frames and keeps a timed list of what happened. Pointer calls queue
 * events that the engine collects through TakePointerEvents, while Frames advances one clock,
 * retires finished voices and then steps the engine. Sound calls and observer callbacks end in
 * Record, which stamps them with that same clock, so sounds, scene loads and log lines share one
 * timeline.
 */
#include "platform/headless/headless.h"

namespace engine {

HeadlessRuntime::HeadlessRuntime(int w, int h, bool android)
    : width_(w), height_(h), android_(android) {}

void HeadlessRuntime::Press(float x, float y, int pointer) {
  pending_.push_back({PointerEvent::Kind::kDown, pointer, x, y});
}
void HeadlessRuntime::Move(float x, float y, int pointer) {
  pending_.push_back({PointerEvent::Kind::kMove, pointer, x, y});
}
void HeadlessRuntime::Release(float x, float y, int pointer) {
  pending_.push_back({PointerEvent::Kind::kUp, pointer, x, y});
}

void HeadlessRuntime::TakePointerEvents(std::vector<PointerEvent>& out) {
  // Appends, so events already in `out` stay, in the order they were queued; clearing afterwards
  // delivers each one once.
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

void HeadlessRuntime::Frames(Engine& engine, int count) {
  for (int i = 0; i < count && !engine.quitRequested(); ++i) {
    clock_ += kStep;
    // Voices end before the step, so scripts in this frame already see a finished sound as not
    // playing.
    EndVoices();
    if (!inParts_) {
      engine.Step(kStep);
      continue;
    }
    engine.StepHoldingLoad(kStep);
    // The load is carried through before the next frame begins, so no step runs on a half-built
    // scene.
    if (engine.loadHeld())
      while (!engine.CarryOutLoad([] { return false; })) {
      }
  }
}

void HeadlessRuntime::Seconds(Engine& engine, double seconds) {
  // Rounds to the nearest frame: 0.02 s is 1.2 steps, plus 0.5 is 1.7, so one frame runs.
  // Truncating alone could lose a frame to floating-point error.
  Frames(engine, static_cast<int>(seconds / kStep + 0.5));
}

void HeadlessRuntime::EndVoices() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    const Voice& v = it->second;
    // The clock is a sum of many 1/60 steps and may fall a hair short of the exact time; the 1e-9
    // keeps such a stop from slipping a frame. A scheduled stop ends looping voices too.
    const bool scheduled = v.stopAt >= 0 && clock_ + 1e-9 >= v.stopAt;
    const bool ranOut = !v.loop && clock_ + 1e-9 >= v.started + v.clip->seconds;
    if (scheduled || ranOut) {
      Record(HeardEvent::Kind::kSoundStop, v.clip->name);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

void HeadlessRuntime::Play(uint64_t source, const Clip& clip, bool loop, float) {
  // A source holds one voice, so a replay first records the old clip's stop, before its name is
  // overwritten. The new voice drops any scheduled stop.
  if (voices_.count(source)) Record(HeardEvent::Kind::kSoundStop, voices_[source].clip->name);
  voices_[source] = {&clip, loop, clock_, -1};
  Record(HeardEvent::Kind::kSoundStart, clip.name);
}

void HeadlessRuntime::Stop(uint64_t source) {
  auto it = voices_.find(source);
  if (it == voices_.end()) return;
  Record(HeardEvent::Kind::kSoundStop, it->second.clip->name);
  voices_.erase(it);
}

void HeadlessRuntime::StopAt(uint64_t source, double t) {
  auto it = voices_.find(source);
  // Takes effect in EndVoices once the clock gets there; a negative time cancels a scheduled stop.
  if (it != voices_.end()) it->second.stopAt = t;
}

bool HeadlessRuntime::IsPlaying(uint64_t source) const {
  return voices_.count(source) > 0;
}

bool HeadlessRuntime::IsClipPlaying(std::string_view clip) const {
  for (auto& [id, v] : voices_)
    if (v.clip->name == clip) return true;
  return false;
}

void HeadlessRuntime::OnShowHide(const SceneObject& o, bool shown) {
  if (recordShowHide_) Record(shown ? HeardEvent::Kind::kShow : HeardEvent::Kind::kHide, o.Path());
}
void HeadlessRuntime::OnSceneLoaded(std::string_view name) {
  Record(HeardEvent::Kind::kSceneLoad, std::string(name));
}
void HeadlessRuntime::OnLog(std::string_view line) {
  Record(HeardEvent::Kind::kLog, std::string(line));
}
void HeadlessRuntime::OnQuit() {
  Record(HeardEvent::Kind::kQuit, {});
}

}  // namespace engine
