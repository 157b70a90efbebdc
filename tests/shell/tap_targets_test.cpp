// Every button and every thing a child drags is at least 9 mm on a 6" phone, the smallest screen
// the game is made for, and every text at least 20 px on a 10" tablet of 1280x800. A 19.5:9 phone
// shows the scene's height over its 64 mm, so it gives the fewest millimetres per scene pixel.
// Targets are measured by what catches the finger (the picture, or its reach when bigger).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

// The short side of a 6" 19.5:9 phone in millimetres.
const double kPhoneHeightMm = 6 * 25.4 * 9 / std::hypot(19.5, 9);
constexpr double kFingerMm = 9;
constexpr double kSmallestTextPx = 20;

const char* const kScenes[] = {"Start Scene",   "House Scene2",      "House Scene",
                               "Kitchen Scene", "Living Room Scene", "Living Room Scene 1",
                               "Room Scene"};

struct Measured {
  std::string path;
  float size;  // scene pixels
};

// What a child presses: a button, or a picture with a script that acts on the press; and what
// the game writes. The menu's veils catch presses only to keep them from the game below.
void Measure(const engine::SceneObject& o, std::vector<Measured>& targets,
             std::vector<Measured>& texts) {
  const bool catches =
      o.image && o.image->catchesPointer && o.image->sprite && o.image->sprite->name != "veil";
  if (catches && (o.button || !o.scripts().empty())) {
    const engine::Rect r = o.WorldRect();
    targets.push_back(
        {o.Path(), std::min(std::max(r.w, o.image->reach.x), std::max(r.h, o.image->reach.y))});
  }
  if (o.text && !o.text->text.empty()) texts.push_back({o.Path(), float(o.text->size)});
  for (const auto& c : o.children()) Measure(*c, targets, texts);
}

const Measured& Smallest(const std::vector<Measured>& all) {
  return *std::min_element(all.begin(), all.end(),
                           [](const auto& a, const auto& b) { return a.size < b.size; });
}

class OnScreens : public testing_support::GameTest {
 protected:
  // On a screen of w x h pixels: the scene's targets and texts, and screen pixels per scene pixel.
  float OpenOn(int w, int h, const char* scene, std::vector<Measured>& targets,
               std::vector<Measured>& texts) {
    runtime.SetScreen(w, h);
    Open(scene);
    Measure(eng().root(), targets, texts);
    return std::min(float(w) / eng().sceneWidth(), float(h) / eng().sceneHeight());
  }
};

class TapTargets : public OnScreens, public ::testing::WithParamInterface<const char*> {};

TEST_P(TapTargets, EveryButtonAndThingToDragIsAFingerWideAndEveryTextReadable) {
  std::vector<Measured> targets, texts, ignored;
  OpenOn(2340, 1080, GetParam(), targets, ignored);
  const double mmPerScenePixel = kPhoneHeightMm / eng().sceneHeight();
  std::vector<std::string> small;
  for (const Measured& t : targets)
    if (t.size * mmPerScenePixel < kFingerMm)
      small.push_back(t.path + " " + std::to_string(t.size));
  EXPECT_EQ(small, std::vector<std::string>{});

  const float tablet = OpenOn(1280, 800, GetParam(), ignored, texts);
  small.clear();
  for (const Measured& t : texts)
    if (t.size * tablet < kSmallestTextPx) small.push_back(t.path + " " + std::to_string(t.size));
  EXPECT_EQ(small, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scenes, TapTargets, ::testing::ValuesIn(kScenes), [](const auto& info) {
  std::string n = info.param;
  std::erase(n, ' ');
  return n;
});

// The two figures for the record: the smallest target of all scenes in a 6" phone's millimetres,
// the smallest text in a 10" tablet's pixels. They are printed, and the scenes above hold them.
TEST_F(OnScreens, SmallestTargetInMillimetresOnAPhoneAndTextInPixelsOnATablet) {
  double targetMm = 1e9, textPx = 1e9;
  std::string targetPath, textPath;
  for (const char* scene : kScenes) {
    std::vector<Measured> targets, texts, ignored;
    OpenOn(2340, 1080, scene, targets, ignored);
    const double mmPerScenePixel = kPhoneHeightMm / eng().sceneHeight();
    if (!targets.empty() && Smallest(targets).size * mmPerScenePixel < targetMm)
      targetMm = Smallest(targets).size * mmPerScenePixel, targetPath = Smallest(targets).path;
    const float tablet = OpenOn(1280, 800, scene, ignored, texts);
    if (!texts.empty() && Smallest(texts).size * tablet < textPx)
      textPx = Smallest(texts).size * tablet, textPath = Smallest(texts).path;
  }
  std::printf("smallest tap target: %.1f mm on a 6\" 19.5:9 phone (%s)\n", targetMm,
              targetPath.c_str());
  std::printf("smallest text: %.1f px on a 10\" 1280x800 tablet (%s)\n", textPx, textPath.c_str());
  EXPECT_GE(targetMm, kFingerMm);
  EXPECT_GE(textPx, kSmallestTextPx);
}

}  // namespace
