// Sound for the window: SDL2_mixer when there is a sound device, otherwise a silent stand-in that
// keeps the same clock and playing state, so the game behaves the same either way.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/platform.h"

namespace engine {

// Seconds of real time that pass only while the game is in the foreground.
class AudioClock {
 public:
  AudioClock();
  double Now() const;
  void Pause();
  void Resume();

 private:
  double Ticks() const;
  double base_ = 0;     // clock value when it last resumed
  double resumed_ = 0;  // real time when it last resumed
  bool paused_ = false;
};

class WindowAudio : public AudioDevice {
 public:
  // Pauses the clock and every sound while the game is in the background.
  virtual void SetPaused(bool paused) = 0;
  // Files that were still on their way are there now (the browser build downloads the music
  // after the start): the looping clips asked for meanwhile start. Returns how many did.
  virtual int FilesArrived();

 protected:
  // A looping clip asked for before its file arrived, to play once it has.
  void WaitForFile(uint64_t source, const Clip& clip, float volume) {
    waiting_[source] = {&clip, volume};
  }
  void StopWaiting(uint64_t source) { waiting_.erase(source); }

 private:
  struct Waiting {
    const Clip* clip;
    float volume;
  };
  std::unordered_map<uint64_t, Waiting> waiting_;  // source -> what to play
};

// Opens the sound device; without one, says so once and returns the silent device.
std::unique_ptr<WindowAudio> OpenAudio();
std::unique_ptr<WindowAudio> SilentAudio();

}  // namespace engine
