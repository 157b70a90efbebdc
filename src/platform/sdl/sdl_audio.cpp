#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <unordered_set>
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

// Effects are decoded once and played on channels. A theme, a minute long, would hold some
// 10 MB decoded: it streams from its file instead, through SDL_mixer's one music stream. One
// scene plays one theme, so one stream is all the game needs; a second long clip takes it over.
class Mixer : public WindowAudio {
 public:
  Mixer() {
    owners_.resize(static_cast<size_t>(Mix_AllocateChannels(kChannels)), 0);
    Mix_MasterVolume(MIX_MAX_VOLUME);
  }
  ~Mixer() override {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [clip, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    if (music_) Mix_FreeMusic(music_);
    Mix_CloseAudio();
  }

  void Play(uint64_t source, const Clip& clip, bool loop, float volume) override {
    StopWaiting(source);
    const bool there = clip.seconds >= kStreamSeconds ? PlayStream(source, clip, loop, volume)
                                                      : PlayChunk(source, clip, loop, volume);
    if (!there && loop) WaitForFile(source, clip, volume);
  }

  void Stop(uint64_t source) override {
    StopWaiting(source);
    // A few milliseconds of fade: cut mid-wave, a sound ends in a click of its own. The source
    // lets go of its channel or the stream at once, so it counts as silent from now on.
    if (source == streamOwner_) {
      Mix_FadeOutMusic(kStreamFadeMs);
      streamOwner_ = 0;
      return;
    }
    const int channel = ChannelOf(source);
    if (channel < 0) return;
    Mix_FadeOutChannel(channel, kStopFadeMs);
    owners_[static_cast<size_t>(channel)] = 0;
  }

  void StopAt(uint64_t source, double t) override {
    StopWaiting(source);
    const double ms = (t - clock_.Now()) * 1000.0;
    if (source == streamOwner_) {
      // The stream has no timer of its own: it fades out, silent at that time.
      if (ms < 1)
        Mix_HaltMusic();
      else
        Mix_FadeOutMusic(static_cast<int>(std::lround(ms)));
      return;
    }
    const int channel = ChannelOf(source);
    if (channel < 0) return;
    if (ms < 1)
      Mix_HaltChannel(channel);
    else
      Mix_ExpireChannel(channel, static_cast<int>(std::lround(ms)));
  }

  bool IsPlaying(uint64_t source) const override {
    if (source == streamOwner_) return Mix_PlayingMusic() != 0;
    const int channel = ChannelOf(source);
    return channel >= 0 && Mix_Playing(channel);
  }

  double Clock() const override { return clock_.Now(); }

  void SetMasterVolume(float v) override {
    volume_ = v;
    Mix_MasterVolume(MixVolume(v));                 // also holds for channels started later
    Mix_VolumeMusic(MixVolume(v * streamVolume_));  // the master volume leaves music alone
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
  // The stream's volume changes once per mixed block (some 23 ms): three steps down.
  static constexpr int kStreamFadeMs = 60;
  static constexpr double kStreamSeconds = 10;

  // Each returns false only when the clip's file is not there yet.
  bool PlayChunk(uint64_t source, const Clip& clip, bool loop, float volume) {
    Mix_Chunk* chunk = nullptr;
    if (!Chunk(clip, &chunk)) return false;
    if (!chunk) return true;
    // Restarting keeps the source's channel, so the old sound never overlaps the new one.
    int channel = ChannelOf(source);
    if (channel >= 0) Mix_HaltChannel(channel);
    channel = Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
    if (channel < 0) {
      // Every channel is busy: make room rather than drop the sound.
      const int more = Mix_AllocateChannels(static_cast<int>(owners_.size()) * 2);
      owners_.resize(static_cast<size_t>(more), 0);
      channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
      if (channel < 0) return true;
    }
    Mix_Volume(channel, MixVolume(volume));
    if (paused_) Mix_Pause(channel);  // a sound started in the background waits like the others
    owners_[static_cast<size_t>(channel)] = source;
    channels_[source] = channel;
    return true;
  }

  bool PlayStream(uint64_t source, const Clip& clip, bool loop, float volume) {
    // Halted, not left to fade: SDL_mixer would wait for a fade to end before starting anew.
    Mix_HaltMusic();
    streamOwner_ = 0;
    if (streamClip_ != &clip) {
      if (music_) Mix_FreeMusic(music_);
      music_ = nullptr;
      streamClip_ = nullptr;
      if (!Load(clip, LoadMusic, &music_)) return false;
      streamClip_ = &clip;
    }
    if (!music_) return true;
    streamVolume_ = volume;
    Mix_VolumeMusic(MixVolume(volume_ * volume));
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) return true;
    if (paused_) Mix_PauseMusic();
    streamOwner_ = source;
    return true;
  }

  // The channel a source last played on, while it still belongs to that source: a finished
  // channel may since have been handed to another sound.
  int ChannelOf(uint64_t source) const {
    auto it = channels_.find(source);
    if (it == channels_.end() || owners_[static_cast<size_t>(it->second)] != source) return -1;
    return it->second;
  }

  // False while the file is not there yet; else the chunk, null for a broken file.
  bool Chunk(const Clip& clip, Mix_Chunk** chunk) {
    if (auto it = chunks_.find(&clip); it != chunks_.end()) {
      *chunk = it->second;
      return true;
    }
    if (!Load(clip, LoadChunk, chunk)) return false;
    chunks_[&clip] = *chunk;
    return true;
  }

  static Mix_Chunk* LoadChunk(const char* file) { return Mix_LoadWAV(file); }
  static Mix_Music* LoadMusic(const char* file) { return Mix_LoadMUS(file); }

  // False while the file is still on its way (the browser build downloads the rooms' music after
  // the start): tried again at the next play. A broken file is reported once and kept as null,
  // so it is not reported on every play.
  template <class T>
  bool Load(const Clip& clip, T* (*load)(const char*), T** out) {
    *out = load(clip.file.string().c_str());
    std::error_code ec;
    if (!*out && !std::filesystem::exists(clip.file, ec)) return false;
    if (!*out && broken_.insert(&clip).second)
      SDL_Log("Cannot load sound %s: %s", clip.file.string().c_str(), Mix_GetError());
    return true;
  }

  AudioClock clock_;
  std::unordered_map<const Clip*, Mix_Chunk*> chunks_;
  std::unordered_map<uint64_t, int> channels_;  // source -> channel it last played on
  std::vector<uint64_t> owners_;                // channel -> source that last played on it
  std::unordered_set<const Clip*> broken_;      // reported once
  Mix_Music* music_ = nullptr;                  // the stream of the last long clip played
  const Clip* streamClip_ = nullptr;
  uint64_t streamOwner_ = 0;  // the source the stream sounds for, 0 once it let go
  float streamVolume_ = 1;
  float volume_ = 1;
  bool paused_ = false;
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
