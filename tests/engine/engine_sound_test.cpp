// A sound belongs to its audio source's object: it stops when the object stops being active (it
// or a parent hidden), is destroyed, goes with its scene, or the game quits. Only a short click
// started in the very frame of that change rings out, so that the tap that caused it is heard.
#include <functional>
#include <string>
#include <utility>

#include "engine/engine_test_support.h"

namespace {

using engine::AudioRef;
using engine::Engine;
using engine::SceneObject;
using enginetest::EngineFixture;
using enginetest::Make;

struct Leaving {
  const char* name;
  std::function<void(Engine&, SceneObject& screen, SceneObject& source)> leave;
};

const Leaving kLeavings[] = {
    {"HideTheObject", [](Engine&, SceneObject&, SceneObject& s) { s.SetActive(false); }},
    {"HideAParent", [](Engine&, SceneObject& screen, SceneObject&) { screen.SetActive(false); }},
    {"Destroy", [](Engine& e, SceneObject&, SceneObject& s) { e.Destroy(s); }},
    {"DestroyAParent", [](Engine& e, SceneObject& screen, SceneObject&) { e.Destroy(screen); }},
    {"LoadAScene", [](Engine& e, SceneObject&, SceneObject&) { e.LoadScene("Other"); }},
    {"Quit", [](Engine& e, SceneObject&, SceneObject&) { e.Quit(); }},
};

class SoundOwnership : public EngineFixture, public ::testing::WithParamInterface<Leaving> {
 protected:
  // Screen/Speaker carries a looping theme, the applause and a click; a probe on the root runs
  // `onFrame` in the frames the test chooses.
  void SetUp() override {
    EngineFixture::SetUp();
    theme_ = &assets_.AddClip({"theme", {}, 50.0});
    clapping_ = &assets_.AddClip({"clapping", {}, 3.6});
    click_ = &assets_.AddClip({"click", {}, 0.07});
    scenes_.Add("Other", [](Engine&, SceneObject&) {});
    Open([this](Engine& e, SceneObject& root) {
      SceneObject& screen = Make(e, root, "Screen");
      SceneObject& speaker = Make(e, screen, "Speaker");
      for (const engine::Clip* c : {theme_, clapping_, click_})
        speaker.audio.push_back({c->name, c, c == theme_, 1.0f, false, e.NewAudioId()});
      enginetest::AddProbe(root, "probe").onUpdate = [this](enginetest::Probe&) {
        if (onFrame) std::exchange(onFrame, nullptr)();
      };
    });
    Frames(1);
  }

  SceneObject& Screen() { return *Find("Screen"); }
  SceneObject& Speaker() { return *Find("Screen/Speaker"); }
  void Play(int index) { AudioRef(Speaker().ref(), index).Play(); }
  // Runs `f` inside the next frame, as a tap handler or a routine would.
  void InFrame(std::function<void()> f) {
    onFrame = std::move(f);
    Frames(1);
  }
  void Leave() { GetParam().leave(eng(), Screen(), Speaker()); }

  const engine::Clip *theme_ = nullptr, *clapping_ = nullptr, *click_ = nullptr;
  std::function<void()> onFrame;
};

TEST_P(SoundOwnership, EverySoundOfTheObjectStops) {
  InFrame([&] {
    Play(0);
    Play(1);
    Play(2);
  });
  ASSERT_TRUE(runtime_.IsClipPlaying("theme"));
  ASSERT_TRUE(runtime_.IsClipPlaying("clapping"));
  ASSERT_TRUE(runtime_.IsClipPlaying("click"));
  InFrame([&] { Leave(); });
  EXPECT_FALSE(runtime_.IsClipPlaying("theme"));
  EXPECT_FALSE(runtime_.IsClipPlaying("clapping"));
  // A click from an earlier frame is no answer to this change: it goes too.
  EXPECT_FALSE(runtime_.IsClipPlaying("click"));
}

TEST_P(SoundOwnership, OnlyTheShortClickOfTheSameFrameRingsOut) {
  InFrame([&] { Play(0); });
  InFrame([&] {
    Play(1);  // the applause that starts in the same frame is long: it goes
    Play(2);
    Leave();
  });
  EXPECT_FALSE(runtime_.IsClipPlaying("theme"));
  EXPECT_FALSE(runtime_.IsClipPlaying("clapping"));
  EXPECT_TRUE(runtime_.IsClipPlaying("click"));
}

INSTANTIATE_TEST_SUITE_P(Leavings, SoundOwnership, ::testing::ValuesIn(kLeavings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineFixture, ASourceThatIsNotActivePlaysNothing) {
  const engine::Clip& clip = assets_.AddClip({"clapping", {}, 3.6});
  Open([&](Engine& e, SceneObject& root) {
    SceneObject& screen = Make(e, root, "Screen");
    Make(e, screen, "Speaker")
        .audio.push_back({"clapping", &clip, false, 1, false, e.NewAudioId()});
    screen.SetActive(false);
  });
  Frames(1);
  AudioRef(Find("Screen/Speaker")->ref(), 0).Play();
  EXPECT_FALSE(runtime_.IsClipPlaying("clapping"));
  // Shown again, it plays when asked.
  Find("Screen")->SetActive(true);
  AudioRef(Find("Screen/Speaker")->ref(), 0).Play();
  EXPECT_TRUE(runtime_.IsClipPlaying("clapping"));
}

}  // namespace
