// The collectible hunts on the real "Room Scene": target orders, the bubble and overlay timers,
// quick finds, and the scenery copies placed and removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "bedroom/bedroom_test_support.h"
#include "platform/engine.h"
#include "platform/motion.h"

namespace bedroom_test {
namespace {

class EveryHunt : public BedroomTest, public ::testing::WithParamInterface<Hunt> {};

INSTANTIATE_TEST_SUITE_P(Bedroom, EveryHunt, ::testing::ValuesIn(kAllHunts),
                         [](const auto& info) { return std::string(info.param.screen); });

// Over many hunts every order of the five buttons comes up, none asks for a button twice, and the
// pictures stay on their own buttons at their native size whatever they showed before.
TEST_P(EveryHunt, EveryOrderOccursAndButtonKShowsCollectibleK) {
  const Hunt& h = GetParam();
  OpenRoom(7);
  const std::vector<const engine::Sprite*> collectibles = Script(h).collectibles;
  std::set<std::string> names;
  for (const engine::Sprite* s : collectibles) names.insert(s->name);
  ASSERT_EQ(names.size(), 5u) << "five different pictures";

  std::set<std::vector<int>> seen;
  for (int hunt = 0; hunt < 3000 && seen.size() < 120; ++hunt) {
    for (int k = 0; k < 5; ++k) {  // mix up the board the way a stale hunt might leave it
      Obj(Item(h, k)).image->sprite = collectibles[(k + 1 + hunt) % 5];
      Obj(Item(h, k)).size = {1, 1};
    }
    Tap(h.entry);
    for (int k = 0; k < 5; ++k) {
      ASSERT_EQ(Obj(Item(h, k)).image->sprite, collectibles[k]) << "hunt " << hunt;
      EXPECT_EQ(Obj(Item(h, k)).size.x, collectibles[k]->width);
      EXPECT_EQ(Obj(Item(h, k)).size.y, collectibles[k]->height);
    }
    std::vector<int> order = ProbeOrder(h);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4})) << "hunt " << hunt;
    seen.insert(order);
    Tap(Path(h, "BackButton"));
  }
  EXPECT_EQ(seen.size(), 120u);
}

// The hand that shows a hunt the first time in a launch taps the picture the bubble asks for,
// whichever it is this time and wherever the hunt put it.
TEST_P(EveryHunt, TheFirstHandOfALaunchTapsTheTargetTheBubbleShows) {
  const Hunt& h = GetParam();
  for (uint64_t seed : {1, 2, 3}) {
    engine::MotionDirector::ForgetLaunch();
    OpenRoom(seed);
    Tap(h.entry);
    Seconds(3.55);  // between its first two taps
    const engine::SceneObject& hand = Obj(Path(h, "Hand"));
    engine::Rect drawn = hand.WorldRect();
    const engine::Pose pose = engine::DrawnPose(hand, drawn);
    EXPECT_GT(pose.opacity, 0.9f);
    // The fingertip, 21 px left of and 33 px above the picture's centre.
    const float x = drawn.x + drawn.w / 2 - 21, y = drawn.y + drawn.h / 2 - 33;
    const engine::Rect target = Obj(Item(h, ItemShowingTarget(h))).WorldRect();
    EXPECT_TRUE(x >= target.x && x <= target.x + target.w && y >= target.y &&
                y <= target.y + target.h)
        << "seed " << seed << ": the fingertip at " << x << "," << y << ", the target " << Target(h)
        << " at " << target.x << "," << target.y << " " << target.w << "x" << target.h;
  }
}

// The bubble holds the last target shown until the overlay ends, so a wrong tap in between
// brings up the one just found.
TEST_P(EveryHunt, WrongTapDuringOverlayShowsTheOneJustFound) {
  const Hunt& h = GetParam();
  const std::vector<int> order = EnterWithKnownOrder(h, 3);
  const int claps = Claps();
  Seconds(1);
  const std::string first = Target(h);
  Tap(Item(h, order[0]));
  Seconds(1);
  ASSERT_TRUE(Shown(Path(h, "Clap")));
  ASSERT_FALSE(Shown(Path(h, "Popup")));
  Tap(Item(h, order[2]));  // not the next target
  EXPECT_TRUE(Shown(Path(h, "Popup")));
  EXPECT_EQ(Target(h), first);
  EXPECT_EQ(Claps(), claps + 1);
}

// The fourth and fifth finds 0.3 s apart: both overlays end by the first timer, 4.4 s after the
// fourth, with no bubble; the room returns 4.9 s after the fourth, not after the fifth.
TEST_P(EveryHunt, QuickLastTwoFindsEndTheHuntAfterTheFourth) {
  const Hunt& h = GetParam();
  const std::vector<int> order = EnterWithKnownOrder(h, 5);
  Seconds(0.5);  // the magnifier picture lifts
  for (int i = 0; i < 3; ++i) {
    Tap(Item(h, order[i]));
    Seconds(4.4);
  }
  Tap(Item(h, order[3]));  // the fourth counts in this tap's last frame
  Frames(14);
  Tap(Item(h, order[4]));  // 18 frames later
  EXPECT_FALSE(Obj(Item(h, order[4])).button->interactable);
  Frames(264 - 18 - 1);
  EXPECT_TRUE(Shown(Path(h, "Clap")));
  Frames(1);
  EXPECT_FALSE(Shown(Path(h, "Clap")));
  EXPECT_FALSE(Shown(Path(h, "Popup")));
  Frames(29);
  EXPECT_TRUE(Shown(h.screen));
  Frames(1);
  EXPECT_FALSE(Shown(h.screen));
  EXPECT_TRUE(Shown("RoomCanvas"));
  EXPECT_TRUE(Shown(Path(h, "Loading")));
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(Obj(Item(h, k)).button->interactable);
}

// A press anywhere hides the bubble at once; a wrong tap's press hides it and its release shows
// it again, for two seconds when no earlier timer is pending.
TEST_P(EveryHunt, PressHidesTheBubbleAndAWrongTapBringsItBack) {
  const Hunt& h = GetParam();
  const std::vector<int> order = EnterWithKnownOrder(h, 9);
  Seconds(1.5);
  ASSERT_TRUE(Shown(Path(h, "Popup")));
  Press(Item(h, order[1]));
  EXPECT_FALSE(Shown(Path(h, "Popup")));
  Frames(2);
  Release();
  EXPECT_TRUE(Shown(Path(h, "Popup")));
  EXPECT_EQ(Target(h), SpriteOf(Item(h, order[0])));

  Seconds(2);  // past both timers
  ASSERT_FALSE(Shown(Path(h, "Popup")));
  Tap(Item(h, order[2]));
  EXPECT_TRUE(Shown(Path(h, "Popup")));
  Frames(119);
  EXPECT_TRUE(Shown(Path(h, "Popup")));
  Frames(1);
  EXPECT_FALSE(Shown(Path(h, "Popup")));

  Tap(Item(h, order[3]));
  Frames(30);
  ASSERT_TRUE(Shown(Path(h, "Popup")));
  runtime.Press(960, 1000);  // bare floor, no button
  Frames(1);
  EXPECT_FALSE(Shown(Path(h, "Popup")));
  runtime.Release(960, 1000);
  Frames(1);
  EXPECT_FALSE(Shown(Path(h, "Popup")));
}

// Every wrong tap's timer hides the bubble when it ends, even after a later wrong tap.
TEST_P(EveryHunt, TwoWrongTapsHideTheBubbleTwoSecondsAfterTheFirst) {
  const Hunt& h = GetParam();
  const std::vector<int> order = EnterWithKnownOrder(h, 11);
  Seconds(3.5);
  Tap(Item(h, order[1]));
  Frames(86);  // the second release comes 90 frames (1.5 s) after the first
  Tap(Item(h, order[2]));
  Frames(119 - 90);
  EXPECT_TRUE(Shown(Path(h, "Popup")));
  Frames(1);
  EXPECT_FALSE(Shown(Path(h, "Popup")));
}

// Leaving and entering again starts over: counter at zero, overlay and bubble hidden, the new
// first target one second later.
TEST_P(EveryHunt, EnteringAgainStartsANewHunt) {
  const Hunt& h = GetParam();
  const std::vector<int> order = EnterWithKnownOrder(h, 13);
  Seconds(0.5);
  Tap(Item(h, order[0]));
  Tap(Item(h, order[1]));
  ASSERT_TRUE(Shown(Path(h, "Clap")));
  Tap(Path(h, "BackButton"));
  Tap(h.entry);
  EXPECT_FALSE(Shown(Path(h, "Clap")));
  EXPECT_FALSE(Shown(Path(h, "Popup")));
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(Obj(Item(h, k)).button->interactable);
  Frames(59);
  EXPECT_FALSE(Shown(Path(h, "Popup")));
  Frames(1);
  EXPECT_TRUE(Shown(Path(h, "Popup")));
  // The first find of the new hunt is its own first target, whatever the old hunt had counted.
  const int before = Claps();
  Tap(Item(h, ItemShowingTarget(h)));
  EXPECT_EQ(Claps(), before + 1);
}

// The scenery copies: which template, where among the screen's children, and gone again.
class CopyHunt : public BedroomTest, public ::testing::WithParamInterface<Hunt> {
 protected:
  // Children of the hunt screen carrying the copy's tag, shown or not.
  std::vector<engine::SceneObject*> Copies(const Hunt& h) {
    std::vector<engine::SceneObject*> found;
    for (auto& c : Obj(h.screen).children())
      if (!c->destroyed() && c->tag() == h.copyTag) found.push_back(c.get());
    return found;
  }
};

INSTANTIATE_TEST_SUITE_P(Bedroom, CopyHunt, ::testing::Values(kCloset, kPool),
                         [](const auto& info) { return std::string(info.param.screen); });

TEST_P(CopyHunt, OneCopyOfAnyTemplateWithEvenOddsAtItsSiblingPosition) {
  const Hunt& h = GetParam();
  OpenRoom(21);
  const size_t children = Obj(h.screen).children().size();
  const size_t templates = Obj("Templates").children().size();
  std::vector<std::string> pictures;  // the templates' pictures, in the script's list order
  ASSERT_EQ(eng().FindAllWithTag(h.copyTag).size(), 0u);
  for (auto& t : Obj("Templates").children())
    if (t->tag() == h.copyTag) pictures.push_back(t->image->sprite->name);
  const size_t used = h.copyTag == std::string("clothes") ? 2 : pictures.size();

  const int hunts = 600;
  std::map<std::string, int> counts;
  for (int i = 0; i < hunts; ++i) {
    Tap(h.entry);
    ASSERT_EQ(Copies(h).size(), 1u);
    const engine::SceneObject& copy = *Copies(h)[0];
    EXPECT_EQ(copy.siblingIndex(), h.copySibling);
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_EQ(eng().FindWithTag(h.copyTag), &copy);
    ++counts[copy.image->sprite->name];
    Tap(Path(h, "BackButton"));
    ASSERT_TRUE(Copies(h).empty());
    ASSERT_EQ(Obj(h.screen).children().size(), children);
  }
  EXPECT_EQ(Obj("Templates").children().size(), templates) << "templates are never removed";
  EXPECT_EQ(counts.size(), used);
  for (size_t t = 0; t < used; ++t) {
    const double expected = double(hunts) / double(used);
    // Six standard deviations of a fair draw: a biased or stuck draw falls far outside.
    const double sd = std::sqrt(hunts * (1.0 / used) * (1.0 - 1.0 / used));
    EXPECT_NEAR(counts[pictures[t]], expected, 6 * sd) << pictures[t];
  }
}

// The end of a hunt takes away exactly its one copy; entering again places a new one.
TEST_P(CopyHunt, EndOfHuntRemovesTheCopy) {
  const Hunt& h = GetParam();
  const std::vector<int> order = LearnOrder(h, 17);
  OpenRoom(17);
  const size_t children = Obj(h.screen).children().size();
  Tap(h.entry);
  ASSERT_EQ(Copies(h).size(), 1u);
  Seconds(0.5);
  // Finds during the first overlay all count; the first overlay's end then ends the hunt.
  for (int i = 0; i < 5; ++i) Tap(Item(h, order[i]));
  Seconds(6);
  ASSERT_TRUE(Shown("RoomCanvas"));
  EXPECT_TRUE(Copies(h).empty());
  EXPECT_EQ(Obj(h.screen).children().size(), children);
  Tap(h.entry);
  EXPECT_EQ(Copies(h).size(), 1u);
}

}  // namespace
}  // namespace bedroom_test
