// The collapsible tidy panel in the living room: its highlight's schedule and the three-second
// opening.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "living_room_fixture.h"

namespace living_room_test {
namespace {

const std::string kPanel = "LivingRoom/TidyPanel/";

class TidyRoomTest : public LivingRoomTest {
 protected:
  void SetUp() override {
    LivingRoomTest::SetUp();
    OpenRoom();
    started_ = eng().time();  // the panel started in the room's first frame
  }
  bool Expanded() {
    const bool shown = Obj(kPanel + "Max").activeSelf();
    EXPECT_EQ(shown, !Obj(kPanel + "Min").image->enabled) << "the two forms take turns";
    return shown;
  }
  void RunUntil(double time) {
    while (eng().time() + 1e-6 < time) Frames(1);
  }
  // A tap whose finger lifts (and whose handler runs) at `time`.
  void TapAt(double time, const std::string& form) {
    RunUntil(time - 4.0 / 60);  // pressed three frames before the lift
    Tap(kPanel + form);
  }
  double started_ = 0;
};

TEST_F(TidyRoomTest, StartsCollapsedWithTheHighlightHidden) {
  EXPECT_FALSE(Expanded());
  EXPECT_FALSE(Obj(kPanel + "Shine").activeSelf());
}

// Shown at 5 + 22k s for 2 s, whatever the taps on the panel do meanwhile.
TEST_F(TidyRoomTest, TheHighlightBlinksOnItsScheduleThroughTaps) {
  const size_t from = runtime.heard().size();
  TapAt(started_ + 5.5, "Min");
  TapAt(started_ + 6.0, "Max");
  TapAt(started_ + 28.0, "Min");
  RunUntil(started_ + 60);
  std::vector<std::pair<bool, double>> blinks;
  const auto& h = runtime.heard();
  for (size_t i = from; i < h.size(); ++i)
    if (h[i].what == kPanel + "Shine")
      blinks.emplace_back(h[i].kind == engine::HeardEvent::Kind::kShow, h[i].time - started_);
  const std::vector<std::pair<bool, double>> expected = {{true, 5},   {false, 7}, {true, 27},
                                                         {false, 29}, {true, 49}, {false, 51}};
  ASSERT_EQ(blinks.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(blinks[i].first, expected[i].first) << i;
    EXPECT_NEAR(blinks[i].second, expected[i].second, 1e-6) << i;
  }
}

// Taps on the collapsed (Min) and expanded (Max) forms at times after the first tap, and what the
// panel shows at later moments: it collapses 3 s after the tap that expanded it, whatever came
// between.
struct Sequence {
  const char* name;
  std::vector<std::pair<double, const char*>> taps;
  std::vector<std::pair<double, bool>> expandedAt;
};
void PrintTo(const Sequence& s, std::ostream* os) {
  *os << s.name;
}

class TidyRoomSequenceTest : public TidyRoomTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(TidyRoomSequenceTest, CollapsesThreeSecondsAfterTheExpandingTap) {
  const double t0 = started_ + 1;
  size_t next = 0;
  for (const auto& [at, expanded] : GetParam().expandedAt) {
    for (; next < GetParam().taps.size() && GetParam().taps[next].first <= at; ++next)
      TapAt(t0 + GetParam().taps[next].first, GetParam().taps[next].second);
    RunUntil(t0 + at);
    EXPECT_EQ(Expanded(), expanded) << "at " << at << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Taps, TidyRoomSequenceTest,
    ::testing::Values(
        Sequence{"OneTap", {{0, "Min"}}, {{0, true}, {2.95, true}, {3.0, false}, {10, false}}},
        Sequence{"ClosedByHand",
                 {{0, "Min"}, {1, "Max"}},
                 {{0.9, true}, {1.0, false}, {3.0, false}, {4, false}}},
        Sequence{"ReopenedWithinThreeSeconds",
                 {{0, "Min"}, {1, "Max"}, {2, "Min"}},
                 {{2.0, true}, {2.95, true}, {3.0, false}, {4.9, false}, {5.05, false}}},
        Sequence{"ReopenedLater",
                 {{0, "Min"}, {1, "Max"}, {4, "Min"}},
                 {{3.5, false}, {4.0, true}, {6.95, true}, {7.0, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace living_room_test
