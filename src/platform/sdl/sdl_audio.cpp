#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/web_audio.h"

namespace engine {

AudioClock::AudioClock() {
  resumed_ = Ticks();
}

double AudioClock::Ticks() const {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

double AudioClock::Now() const {
  return paused_ ? base_ : base_ + (Ticks() - resumed_);
}

void AudioClock::Pause() {
  if (paused_) return;
  base_ = Now();
  paused_ = true;
}

void AudioClock::Resume() {
  if (!paused_) return;
  resumed_ = Ticks();
  paused_ = false;
}

int WindowAudio::FilesArrived() {
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (const auto& [source, w] : waiting) Play(source, *w.clip, true, w.volume);
  return static_cast<int>(waiting.size() - waiting_.size());
}

namespace {

int MixVolume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 128));
}

// Keeps what a sound card would: which source sounds until when, on the audio clock.
class Silent : public WindowAudio {
 public:
  void Play(uint64_t source, const Clip& clip, bool loop, float) override {
    const double now = clock_.Now();
    // Sources are never forgotten by the engine, so ended voices are dropped now and then.
    if (voices_.size() > 256) std::erase_if(voices_, [&](auto& v) { return v.second <= now; });
    voices_[source] = loop ? kForever : now + clip.seconds;
  }
  void Stop(uint64_t source) override { voices_.erase(source); }
  void StopAt(uint64_t source, double t) override {
    if (auto it = voices_.find(source); it != voices_.end()) it->second = std::min(it->second, t);
  }
  bool IsPlaying(uint64_t source) const override {
    auto it = voices_.find(source);
    return it != voices_.end() && clock_.Now() < it->second;
  }
  double Clock() const override { return clock_.Now(); }
  void SetMasterVolume(float v) override { volume_ = v; }
  float MasterVolume() const override { return volume_; }
  void SetPaused(bool paused) override { paused ? clock_.Pause() : clock_.Resume(); }

 private:
  static constexpr double kForever = std::numeric_limits<double>::infinity();
  AudioClock clock_;
  std::unordered_map<uint64_t, double> voices_;  // source -> clock time it falls silent
  float volume_ = 1;
};

class Mixer : public WindowAudio {
 public:
  Mixer() {
    owners_.resize(static_cast<size_t>(Mix_AllocateChannels(kChannels)), 0);
    Mix_MasterVolume(MIX_MAX_VOLUME);
  }
  ~Mixer() override {
    Mix_HaltChannel(-1);
    for (auto& [clip, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
  }

  void Play(uint64_t source, const Clip& clip, bool loop, float volume) override {
    StopWaiting(source);
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) {
      if (loop && !chunks_.count(&clip)) WaitForFile(source, clip, volume);
      return;
    }
    KeepRecent(clip);
    // Restarting keeps the source's channel, so the old sound never overlaps the new one.
    int channel = ChannelOf(source);
    if (channel >= 0) Mix_HaltChannel(channel);
    channel = Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
    if (channel < 0) {
      // Every channel is busy: make room rather than drop the sound.
      const int more = Mix_AllocateChannels(static_cast<int>(owners_.size()) * 2);
      owners_.resize(static_cast<size_t>(more), 0);
      channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
      if (channel < 0) return;
    }
    Mix_Volume(channel, MixVolume(volume));
    if (paused_) Mix_Pause(channel);
    owners_[static_cast<size_t>(channel)] = source;
    channels_[source] = channel;
  }

  void Stop(uint64_t source) override {
    StopWaiting(source);
    const int channel = ChannelOf(source);
    if (channel < 0) return;
    // A few milliseconds of fade: cut mid-wave, a sound ends in a click of its own. The source
    // lets go of the channel at once, so it counts as silent from now on.
    Mix_FadeOutChannel(channel, kStopFadeMs);
    owners_[static_cast<size_t>(channel)] = 0;
  }

  void StopAt(uint64_t source, double t) override {
    StopWaiting(source);
    const int channel = ChannelOf(source);
    if (channel < 0) return;
    const double ms = (t - clock_.Now()) * 1000.0;
    if (ms < 1)
      Mix_HaltChannel(channel);
    else
      Mix_ExpireChannel(channel, static_cast<int>(std::lround(ms)));
  }

  bool IsPlaying(uint64_t source) const override {
    const int channel = ChannelOf(source);
    return channel >= 0 && Mix_Playing(channel);
  }

  double Clock() const override { return clock_.Now(); }

  void SetMasterVolume(float v) override {
    volume_ = v;
    Mix_MasterVolume(MixVolume(v));  // also holds for channels started later
  }
  float MasterVolume() const override { return volume_; }

  void SetPaused(bool paused) override {
    paused_ = paused;
    if (paused) {
      clock_.Pause();
      Mix_Pause(-1);
      Mix_PauseMusic();
    } else {
      clock_.Resume();
      Mix_Resume(-1);
      Mix_ResumeMusic();
    }
  }

 private:
  static constexpr int kChannels = 32;
  static constexpr int kStopFadeMs = 20;
  // A theme of a minute holds some 10 MB once decoded. The last two played stay (the house and
  // the room a child goes back and forth between); an older one is freed once nothing plays it.
  static constexpr double kLongSeconds = 10;
  static constexpr size_t kLongKept = 2;

  void KeepRecent(const Clip& clip) {
    if (clip.seconds < kLongSeconds) return;
    std::erase(recentLong_, &clip);
    recentLong_.push_back(&clip);
    while (recentLong_.size() > kLongKept) {
      auto it = chunks_.find(recentLong_.front());
      if (it != chunks_.end() && it->second) {
        if (Sounding(it->second)) return;  // still fading out: freed at a later play
        Mix_FreeChunk(it->second);
        chunks_.erase(it);
      }
      recentLong_.erase(recentLong_.begin());
    }
  }

  bool Sounding(Mix_Chunk* chunk) const {
    for (int c = 0; c < static_cast<int>(owners_.size()); ++c)
      if (Mix_Playing(c) && Mix_GetChunk(c) == chunk) return true;
    return false;
  }

  // The channel a source last played on, while it still belongs to that source: a finished
  // channel may since have been handed to another sound.
  int ChannelOf(uint64_t source) const {
    auto it = channels_.find(source);
    if (it == channels_.end() || owners_[static_cast<size_t>(it->second)] != source) return -1;
    return it->second;
  }

  Mix_Chunk* Chunk(const Clip& clip) {
    auto [it, added] = chunks_.try_emplace(&clip, nullptr);
    if (added) {
      it->second = Mix_LoadWAV(clip.file.string().c_str());
      std::error_code ec;
      if (!it->second && !std::filesystem::exists(clip.file, ec)) {
        // Still on its way (the browser build downloads the rooms' music after the start):
        // tried again at the next play.
        chunks_.erase(it);
        return nullptr;
      }
      // Remembered as missing, so a broken file is reported once, not on every play.
      if (!it->second)
        SDL_Log("Cannot load sound %s: %s", clip.file.string().c_str(), Mix_GetError());
    }
    return it->second;
  }

  AudioClock clock_;
  std::unordered_map<const Clip*, Mix_Chunk*> chunks_;
  std::unordered_map<uint64_t, int> channels_;  // source -> channel it last played on
  std::vector<uint64_t> owners_;                // channel -> source that last played on it
  std::vector<const Clip*> recentLong_;         // long clips decoded, the last played last
  bool paused_ = false;
  float volume_ = 1;
};

bool OpenDevice() {
  // ALSA complains on stderr while SDL tries each sound driver; the one sentence below says all
  // a player needs.
  QuietStderr quiet;
  return Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
}

}  // namespace

std::unique_ptr<WindowAudio> SilentAudio() {
  return std::make_unique<Silent>();
}

std::unique_ptr<WindowAudio> OpenAudio() {
#ifdef __EMSCRIPTEN__
  if (auto browser = web::BrowserAudio()) return browser;
#endif
  if (!OpenDevice()) {
    std::fputs("No sound device found; playing without sound.\n", stderr);
    return SilentAudio();
  }
  return std::make_unique<Mixer>();
}

}  // namespace engine
