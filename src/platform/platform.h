// What the engine needs from the device it runs on. The SDL front end provides it for real; the
// headless runtime fakes it for tests and scripted play.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/assets.h"

namespace engine {

struct PointerEvent {
  enum class Kind { kDown, kMove, kUp };
  Kind kind;
  int pointer;  // 0 is the primary pointer (the mouse, or the first finger down)
  float x, y;   // in the scene's screen-pixel space
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void Play(uint64_t source, const Clip& clip, bool loop, float volume) = 0;
  virtual void Stop(uint64_t source) = 0;
  virtual void StopAt(uint64_t source, double clockSeconds) = 0;
  virtual bool IsPlaying(uint64_t source) const = 0;
  // Seconds on the audio clock; scheduled stops are given in it.
  virtual double Clock() const = 0;
  virtual void SetMasterVolume(float volume) = 0;
  virtual float MasterVolume() const = 0;
};

class Device {
 public:
  virtual ~Device() = default;
  virtual int ScreenWidth() const = 0;  // real pixels of the device's screen
  virtual int ScreenHeight() const = 0;
  virtual bool IsAndroid() const = 0;
  virtual void Log(std::string_view line) = 0;
  virtual AudioDevice& Audio() = 0;
  // Pointer events since the last call, in order.
  virtual void TakePointerEvents(std::vector<PointerEvent>& out) = 0;
};

}  // namespace engine
