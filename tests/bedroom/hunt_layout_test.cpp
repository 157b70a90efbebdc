// Fair hunts on every screen shape: each picture to find shows at least 70% of itself. What may
// lie over one is measured by its whole box, so a picture is never more hidden than this says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bedroom_test_support.h"

namespace bedroom_test {
namespace {

constexpr float kMostHidden = 0.3f;

float CoveredShare(const engine::Rect& item, const engine::Rect& cover) {
  const float w = std::min(item.x + item.w, cover.x + cover.w) - std::max(item.x, cover.x);
  const float h = std::min(item.y + item.h, cover.y + cover.h) - std::max(item.y, cover.y);
  return w > 0 && h > 0 ? w * h / (item.w * item.h) : 0;
}

struct Screen {
  int w, h;
};

class HuntLayoutTest : public BedroomTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(HuntLayoutTest, EveryPictureToFindIsMostlyInSight) {
  runtime.SetScreen(GetParam().w, GetParam().h);
  OpenRoom();
  for (const Hunt& h : kAllHunts) {
    // Drawn over the pictures: the thing in front, the bubble, the buttons and, at the pool,
    // whichever scenery copy comes (over Item0 to Item2).
    std::vector<std::string> covers = {Path(h, "Cover"),      Path(h, "Popup"),
                                       Path(h, "BackButton"), Path(h, "HelpButton"),
                                       "MenuButton",          "VolumeButton"};
    for (int k = 0; k < 5; ++k) {
      const engine::Rect item = Obj(Item(h, k)).WorldRect();
      EXPECT_GE(item.x, 0) << Item(h, k);
      EXPECT_LE(item.x + item.w, eng().sceneWidth()) << Item(h, k);
      std::vector<std::string> over = covers;
      if (std::string(h.copyTag) == "pool" && k < 3)
        for (const char* s :
             {"Templates/PoolUmbrella", "Templates/PoolPalm", "Templates/PoolSlide"})
          over.emplace_back(s);
      for (const std::string& c : over)
        EXPECT_LE(CoveredShare(item, Obj(c).WorldRect()), kMostHidden)
            << c << " hides too much of " << Item(h, k);
    }
  }
}

// 4:3, 16:10, 16:9, 19.5:9 and 21:9.
INSTANTIATE_TEST_SUITE_P(Screens, HuntLayoutTest,
                         ::testing::Values(Screen{1440, 1080}, Screen{1728, 1080},
                                           Screen{1920, 1080}, Screen{2340, 1080},
                                           Screen{2560, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace bedroom_test
