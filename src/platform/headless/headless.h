// The engine without a window, sound card or display: a fixed time step, pointer input fed by
// hand, and a record of what a person would have seen and heard. Tests and scripted play run here.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/platform.h"

namespace engine {

struct HeardEvent {
  enum class Kind { kShow, kHide, kSoundStart, kSoundStop, kSceneLoad, kLog, kQuit };
  Kind kind;
  double time;       // game time
  std::string what;  // object path, clip name, scene name or log line
};

class HeadlessRuntime : public Device, public AudioDevice, public EngineObserver {
 public:
  static constexpr double kStep = 1.0 / 60.0;

  HeadlessRuntime(int screenWidth = 1920, int screenHeight = 1080, bool android = false);

  void SetScreen(int w, int h) { width_ = w, height_ = h; }
  void SetAndroid(bool android) { android_ = android; }
  // Every show/hide is recorded only when asked for: the monkey and benchmarks run without it.
  void RecordShowHide(bool on) { recordShowHide_ = on; }

  // Input for the next frame.
  void Press(float x, float y, int pointer = 0);
  void Move(float x, float y, int pointer = 0);
  void Release(float x, float y, int pointer = 0);

  // Frames as a browser runs them: a scene load held to the frame's end, then built a part at a
  // time. Scripts must see the very same frames either way.
  void BuildScenesInParts(bool on) { inParts_ = on; }
  // Runs frames of kStep on the engine, advancing the audio clock with it.
  void Frames(Engine& engine, int count);
  void Seconds(Engine& engine, double seconds);

  const std::vector<HeardEvent>& heard() const { return heard_; }
  void ClearHeard() { heard_.clear(); }
  bool IsClipPlaying(std::string_view clip) const;
  // Every sound sounding now: its source and clip.
  template <class F>
  void EachVoice(F&& f) const {
    for (const auto& [source, voice] : voices_) f(source, *voice.clip);
  }
  const std::vector<std::string>& logLines() const { return log_; }

  // Device
  int ScreenWidth() const override { return width_; }
  int ScreenHeight() const override { return height_; }
  bool IsAndroid() const override { return android_; }
  void Log(std::string_view line) override { log_.emplace_back(line); }
  AudioDevice& Audio() override { return *this; }
  void TakePointerEvents(std::vector<PointerEvent>& out) override;

  // AudioDevice: the clock is game time, so scheduled stops land on exact frames.
  void Play(uint64_t source, const Clip& clip, bool loop, float volume) override;
  void Stop(uint64_t source) override;
  void StopAt(uint64_t source, double clockSeconds) override;
  bool IsPlaying(uint64_t source) const override;
  double Clock() const override { return clock_; }
  void SetMasterVolume(float volume) override { volume_ = volume; }
  float MasterVolume() const override { return volume_; }

  // EngineObserver
  void OnShowHide(const SceneObject& o, bool shown) override;
  void OnSceneLoaded(std::string_view name) override;
  void OnLog(std::string_view line) override;
  void OnQuit() override;

 private:
  struct Voice {
    const Clip* clip;
    bool loop;
    double started;
    double stopAt;  // < 0: none scheduled
  };
  void EndVoices();
  void Record(HeardEvent::Kind kind, std::string what) {
    heard_.push_back({kind, clock_, std::move(what)});
  }

  int width_, height_;
  bool android_;
  bool recordShowHide_ = true;
  bool inParts_ = false;
  float volume_ = 1;
  double clock_ = 0;
  std::vector<PointerEvent> pending_;
  std::map<uint64_t, Voice> voices_;
  std::vector<HeardEvent> heard_;
  std::vector<std::string> log_;
};

}  // namespace engine
