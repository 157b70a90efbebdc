// The window's sound devices, the SDL_mixer one (on SDL's dummy sound driver, so no sound card is
// needed) and the silent stand-in, must agree on what is playing and on the audio clock.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_audio.h"

namespace {

constexpr double kToneSeconds = 0.15;

// A short tone written by hand into `dir`, so the test needs no game sounds.
std::filesystem::path WriteTone(const std::filesystem::path& dir) {
  const auto path = dir / "tone.wav";
  const uint32_t rate = 44100, frames = uint32_t(rate * kToneSeconds), bytes = frames * 4;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(2);  // stereo
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto s = int16_t(8000 * std::sin(2 * 3.14159265 * 440 * i / rate));
    u16(uint16_t(s));
    u16(uint16_t(s));
  }
  return path;
}

// Waits for what the test needs to have happened, however long the machine takes; CTest's
// timeout is the only bound.
void WaitFor(const std::function<bool()>& done) {
  while (!done()) SDL_Delay(1);
}
// Until both devices' clock (SDL's tick count) has gone `seconds` past `from`.
void WaitForTicks(Uint64 from, double seconds) {
  WaitFor([&] { return SDL_GetTicks64() >= from + Uint64(seconds * 1000); });
}

class WindowAudio : public testing::TestWithParam<bool> {
 protected:
  bool mixer() const { return GetParam(); }

  void SetUp() override {
    // One folder per process: CTest runs these tests side by side, and a tone half rewritten by
    // another would not load. Removed with everything in it after each test.
    dir_ = std::filesystem::temp_directory_path() /
           ("littlehouse-window-audio-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    clip_ = {"tone", WriteTone(dir_), kToneSeconds};
    if (mixer()) {
      SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
      audio_ = engine::OpenAudio();
      // SDL always has its dummy driver: a device that did not open is a fault, not a skip.
      ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << Mix_GetError();
      // SDL_mixer stamps a pause with SDL's tick count, and a stamp of 0 reads as not paused.
      WaitFor([] { return SDL_GetTicks64() > 0; });
    } else {
      SDL_Init(0);  // the silent device's clock reads SDL's timer
      audio_ = engine::SilentAudio();
    }
  }
  void TearDown() override {
    audio_.reset();
    SDL_Quit();
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  engine::Clip clip_;
  std::unique_ptr<engine::WindowAudio> audio_;
};

TEST_P(WindowAudio, ASoundThatEndedIsNotPlayingWhenItsChannelPlaysAnother) {
  audio_->Play(1, clip_, false, 1);
  EXPECT_TRUE(audio_->IsPlaying(1));
  WaitFor([&] { return !audio_->IsPlaying(1); });
  audio_->Play(2, clip_, true, 1);  // the freed channel goes to the next sound
  EXPECT_TRUE(audio_->IsPlaying(2));
  EXPECT_FALSE(audio_->IsPlaying(1));
  audio_->Stop(1);  // must not silence the channel's new owner
  EXPECT_TRUE(audio_->IsPlaying(2));
  audio_->Stop(2);
  EXPECT_FALSE(audio_->IsPlaying(2));
}

TEST_P(WindowAudio, AScheduledStopEndsALoopAtThatClockTime) {
  audio_->Play(1, clip_, true, 1);
  const double stopAt = audio_->Clock() + 0.3;
  audio_->StopAt(1, stopAt);
  EXPECT_TRUE(audio_->IsPlaying(1));
  WaitFor([&] { return !audio_->IsPlaying(1); });
  EXPECT_GE(audio_->Clock(), stopAt - 0.01);
}

TEST_P(WindowAudio, WhilePausedTheClockStandsAndSoundsWait) {
  audio_->Play(1, clip_, false, 1);
  audio_->SetPaused(true);
  const double clock = audio_->Clock();
  WaitForTicks(SDL_GetTicks64(), kToneSeconds * 2);  // long enough for the tone to have ended
  EXPECT_EQ(audio_->Clock(), clock);
  EXPECT_TRUE(audio_->IsPlaying(1));  // resumes where it was, not over
  audio_->SetPaused(false);
  WaitFor([&] { return !audio_->IsPlaying(1); });
  EXPECT_GT(audio_->Clock(), clock);
}

TEST_P(WindowAudio, PlayingASourceAgainRestartsItRatherThanLayeringIt) {
  audio_->Play(1, clip_, true, 1);
  audio_->Play(1, clip_, true, 1);
  EXPECT_TRUE(audio_->IsPlaying(1));
  if (mixer()) {
    EXPECT_EQ(Mix_Playing(-1), 1);
  }
  audio_->Stop(1);
  EXPECT_FALSE(audio_->IsPlaying(1));
}

INSTANTIATE_TEST_SUITE_P(Devices, WindowAudio, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Mixer" : "Silent"; });

// A theme streams from its file through SDL_mixer's music stream rather than being decoded
// whole. The tone stands in for it: a clip counts as long by its catalogued length.
class WindowStream : public WindowAudio {
 protected:
  engine::Clip Theme(const char* name) const { return {name, clip_.file, 60.0}; }
};

TEST_P(WindowStream, ALongClipStreamsAndStopsWithItsSource) {
  const engine::Clip theme = Theme("theme");
  audio_->Play(1, theme, true, 1);
  audio_->Play(2, clip_, true, 1);
  EXPECT_TRUE(audio_->IsPlaying(1));
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_Playing(-1), 1);  // the short clip alone takes a channel
  audio_->Stop(1);
  EXPECT_FALSE(audio_->IsPlaying(1));
  EXPECT_TRUE(audio_->IsPlaying(2));
  WaitFor([] { return Mix_PlayingMusic() == 0; });  // after a short fade
}

TEST_P(WindowStream, TheNextLongClipTakesTheStreamOver) {
  const engine::Clip house = Theme("theme_house"), kitchen = Theme("theme_kitchen");
  audio_->Play(1, house, true, 1);
  audio_->Play(2, kitchen, true, 1);
  EXPECT_FALSE(audio_->IsPlaying(1));
  EXPECT_TRUE(audio_->IsPlaying(2));
  audio_->Stop(1);  // must not silence the stream's new owner
  EXPECT_TRUE(audio_->IsPlaying(2));
  audio_->Play(2, kitchen, true, 1);  // again: restarted, still one stream
  EXPECT_TRUE(audio_->IsPlaying(2));
}

TEST_P(WindowStream, TheMuteReachesTheStream) {
  const engine::Clip theme = Theme("theme");
  audio_->Play(1, theme, true, 0.5f);
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  audio_->SetMasterVolume(0);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  audio_->Play(1, theme, true, 0.5f);  // the next scene's theme, started while muted
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  audio_->SetMasterVolume(1);
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
}

TEST_P(WindowStream, AScheduledStopEndsTheStreamAtThatClockTime) {
  audio_->Play(1, Theme("theme"), true, 1);
  const double stopAt = audio_->Clock() + 0.3;
  audio_->StopAt(1, stopAt);
  EXPECT_TRUE(audio_->IsPlaying(1));
  WaitFor([&] { return !audio_->IsPlaying(1); });
  EXPECT_GE(audio_->Clock(), stopAt - 0.01);
}

TEST_P(WindowStream, AStreamStartedInTheBackgroundWaitsForTheGame) {
  audio_->SetPaused(true);
  audio_->Play(1, Theme("theme"), true, 1);
  EXPECT_TRUE(audio_->IsPlaying(1));
  EXPECT_EQ(Mix_PausedMusic(), 1);
  audio_->SetPaused(false);
  EXPECT_EQ(Mix_PausedMusic(), 0);
}

TEST_P(WindowStream, AThemeAskedForBeforeItsFileArrivedStartsWhenItDoes) {
  const engine::Clip theme{"theme", dir_ / "later.wav", 60.0};
  audio_->Play(1, theme, true, 1);
  EXPECT_FALSE(audio_->IsPlaying(1));
  EXPECT_EQ(audio_->FilesArrived(), 0);  // still on its way
  std::filesystem::copy_file(clip_.file, theme.file);
  EXPECT_EQ(audio_->FilesArrived(), 1);
  EXPECT_TRUE(audio_->IsPlaying(1));
  EXPECT_EQ(Mix_PlayingMusic(), 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, WindowStream, testing::Values(true),
                         [](const auto&) { return "Mixer"; });

// SDL's disk driver records what the mixer plays. A shipped theme, streamed and set just before
// its end, goes round its loop with its first samples right after its last: no gap, no jump.
TEST(WindowThemeStream, GoesRoundItsLoopWithoutAGap) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("littlehouse-window-loop-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  struct Removed {
    std::filesystem::path dir;
    ~Removed() { std::filesystem::remove_all(dir); }
  } removed{dir};  // also when a check below stops the test
  const std::string recording = (dir / "out.raw").string();
  SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
  SDL_setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  auto audio = engine::OpenAudio();
  ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "no disk sound driver";

  // The theme as the mixer decodes it: 16-bit stereo frames.
  const std::string file = std::string(LITTLEHOUSE_SOUNDS_DIR) + "/theme_house.ogg";
  Mix_Chunk* whole = Mix_LoadWAV(file.c_str());
  ASSERT_NE(whole, nullptr) << Mix_GetError();
  const auto* theme = reinterpret_cast<const int16_t*>(whole->abuf);
  const size_t samples = whole->alen / 2, perSecond = 44100 * 2;
  constexpr size_t kAround = 512;  // samples compared either side of the join
  const std::vector<int16_t> last(theme + samples - kAround, theme + samples);
  const std::vector<int16_t> first(theme, theme + kAround);
  Mix_FreeChunk(whole);

  audio->Play(1, {"theme_house", file, double(samples) / perSecond}, true, 1);
  ASSERT_EQ(Mix_SetMusicPosition(double(samples) / perSecond - 0.3), 0) << Mix_GetError();
  WaitFor([&] {  // until two seconds are recorded: the theme's last 0.3 s, and more
    std::error_code ec;
    return std::filesystem::file_size(recording, ec) >= perSecond * 2 * 2 && !ec;
  });
  audio.reset();
  SDL_Quit();

  std::ifstream in(recording, std::ios::binary);
  const std::vector<char> out((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> heard(out.size() / 2);
  std::memcpy(heard.data(), out.data(), heard.size() * 2);
  auto near = [](const int16_t* a, const std::vector<int16_t>& b) {
    for (size_t i = 0; i < b.size(); ++i)
      if (std::abs(a[i] - b[i]) > 2) return false;
    return true;
  };
  size_t end = 0;  // where the theme's last samples end in what was heard
  for (size_t i = 0; !end && i + 2 * kAround <= heard.size(); i += 2)
    if (near(&heard[i], last)) end = i + kAround;
  ASSERT_NE(end, 0u) << "the theme's end was not heard";
  EXPECT_TRUE(near(&heard[end], first)) << "the theme's start did not follow its end";
}

}  // namespace
