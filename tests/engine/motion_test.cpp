// Motion and bursts: what is drawn moves on the game clock, while what scripts see (placement,
// tap areas, taps) stays exactly as without it; hidden things do not move; an untouched scene
// comes to rest.
#include "platform/motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scene_files/test_scripts.h"

namespace lhtest {
namespace {

using engine::Pose;
using engine::Rect;

// One scene serves the whole Motion fixture, and the tests sample it at moments taken from these
// key times, so changing a key or a back time moves the values they expect. Veil is placed at the
// same position as C, 300 units square over C's 100, and comes last in the list, which is what
// covers C in the invitation test.
constexpr const char* kScene = R"(scene: moving
motions:
  pressed:
    clips:
      - on: press
        keys: [{t: 0.06, scale: 0.92, shade: 0.8}]
        back: 0.25
  wiggle:
    clips:
      - on: invite
        keys: [{t: 0}, {t: 0.2, rotation: 8}, {t: 0.4}]
objects:
  - name: Button
    pos: [300, 300]
    size: [200, 200]
    image: {sprite: star, catch: true}
    button: {tap: "Button:Press"}
    scripts: [{class: Holder, fields: {target: self}}]
    motion: pressed
  - name: Box
    pos: [960, 540]
    size: [400, 400]
    children:
      - name: Pop
        pos: [300, 200]
        size: [100, 100]
        image: cup
        motion:
          clips:
            - on: show
              keys: [{t: 0, scale: 0}, {t: 0.5, scale: 1, ease: linear}]
      - name: Hand
        image: moon
        motion:
          rest: {opacity: 0}
          clips:
            - on: show
              once: hand
              keys: [{t: 0, opacity: 0}, {t: 0.5, opacity: 1, x: 100}, {t: 1, opacity: 0}]
      - name: Spin
        image: sun
        motion:
          clips:
            - on: loop
              keys: [{t: 0}, {t: 0.5, rotation: 10, ease: inout}, {t: 1, ease: inout}]
      - name: Confetti
        burst: {sprites: [star, moon], count: 20, seconds: 1}
      - name: Star
        active: false
        image: star
        motion:
          clips:
            - on: reveal
              keys: [{t: 0, scale: 0}, {t: 0.4, scale: 1}]
  - name: Glow
    pos: [1500, 300]
    image: sun
    motion:
      rest: {opacity: 0}
      clips:
        - on: press
          watch: Button
          keys: [{t: 0.1, opacity: 0.5}]
  - name: Copy
    pos: [1500, 700]
    image: cup
    motion:
      clips:
        - on: release
          keys: [{t: 0}, {t: 0.1, scale: 0, opacity: 0}]
  - name: Windows
    stretch: true
    children:
      - {name: A, pos: [200, 900], size: [100, 100], image: {sprite: cup, catch: true}, motion: wiggle}
      - {name: B, pos: [500, 900], size: [100, 100], image: {sprite: cup, catch: true}, motion: wiggle}
      - {name: C, pos: [800, 900], size: [100, 100], image: {sprite: cup, catch: true}, motion: wiggle}
  - name: Hunt
    children:
      - {name: Clap, active: false}
      - {name: Bubble, image: star}
      - name: Progress
        tally: {counts: Hunt/Clap, picture: Hunt/Bubble}
        children:
          - name: Slot0
            image: cup
            motion: {clips: [{on: reveal, keys: [{t: 0, scale: 0}, {t: 0.3}]}]}
          - {name: Slot1, image: cup}
  - name: Veil
    pos: [800, 900]
    size: [300, 300]
    image: {sprite: cup, catch: true, enabled: true}
)";

class Motion : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record of clips marked once is reached through a static call and is not part of the
    // stage. Without this reset, a hand shown in one test would stay at rest in the next one run
    // by the same process.
    engine::MotionDirector::ForgetLaunch();
    std::string error;
    ASSERT_TRUE(stage.files.AddScene(kScene, "moving.yaml", &error)) << error;
    ASSERT_TRUE(stage.engine.OpenScene("moving", &error)) << error;
    // Show clips start in this frame, so each test body begins with them at their first key, for
    // example Pop at scale 0.
    Frames(1);
  }
  void Frames(int n) { stage.runtime.Frames(stage.engine, n); }
  void Seconds(double s) { stage.runtime.Seconds(stage.engine, s); }
  SceneObject& Get(const char* path) { return *stage.engine.Find(path); }
  // DrawnPose takes the placed rectangle and changes it in place to where the object is drawn. A
  // caller that passes where gets that moved rectangle, while WorldRect goes on giving the
  // placement; the tests compare the two.
  Pose Drawn(const char* path, Rect* where = nullptr) {
    SceneObject& o = Get(path);
    Rect r = o.WorldRect();
    const Pose p = engine::DrawnPose(o, r);
    if (where) *where = r;
    return p;
  }
  // Aims at the centre of the placed rectangle, not the drawn one. Press and release each get a
  // frame of their own, so the engine sees them apart. With release false the finger stays down,
  // and the caller has to lift it.
  void Tap(const char* path, bool release = true) {
    const Rect r = Get(path).WorldRect();
    stage.runtime.Press(r.x + r.w / 2, r.y + r.h / 2);
    Frames(1);
    if (!release) return;
    stage.runtime.Release(r.x + r.w / 2, r.y + r.h / 2);
    Frames(1);
  }
  // The wiggle clip is at rotation 0 at both its ends and turns in between, so this is true only
  // strictly inside its 0.4 s.
  bool Wiggling(const char* path) { return Drawn(path).rotation != 0; }

  Stage stage;
};

TEST_F(Motion, APressedButtonShrinksAndDarkensAndSpringsBackWhileItsTapAreaStays) {
  SceneObject& button = Get("Button");
  const Rect placed = button.WorldRect();
  Tap("Button", false);
  // The press clip has its single key at 0.06 s, so at 0.1 s the pose has arrived and holds, which
  // allows exact comparison.
  Seconds(0.1);
  const Pose held = Drawn("Button");
  EXPECT_FLOAT_EQ(held.scale, 0.92f);
  EXPECT_FLOAT_EQ(held.shade, 0.8f);
  const Rect after = button.WorldRect();
  EXPECT_EQ(after.w, placed.w);
  EXPECT_EQ(after.x, placed.x);
  // The glow that watches the button shows while it is held.
  EXPECT_NEAR(Drawn("Glow").opacity, 0.5f, 1e-6);

  // A point ten units inside the placed corner, not the centre: the tap area is still the full 200
  // by 200 while the picture is drawn at 0.92 of it.
  stage.runtime.Release(placed.x + 10, placed.y + 10);
  Frames(1);
  EXPECT_EQ(button.GetScript<Holder>()->presses, 1) << "the tap is the button's as before";
  // The way back takes 0.25 s. This sample falls inside it, so the scale has left 0.92; the next
  // one, about 0.3 s after the release, is past its end and reads exactly 1.
  Seconds(0.1);
  EXPECT_NE(Drawn("Button").scale, 0.92f);
  Seconds(0.2);
  EXPECT_FLOAT_EQ(Drawn("Button").scale, 1.0f);
  EXPECT_FLOAT_EQ(Drawn("Button").shade, 1.0f);
  EXPECT_FLOAT_EQ(Drawn("Glow").opacity, 0.0f) << "back to its rest pose";
}

TEST_F(Motion, AShowClipPlaysEachTimeTheObjectComesIntoViewAndNeverWhileHidden) {
  EXPECT_FLOAT_EQ(Drawn("Box/Pop").scale, 0.0f);
  // Half of a linear 0.5 s clip gives scale 0.5. One frame of a sixtieth of a second moves it by
  // about 0.033, so the tolerance of 0.04 allows for one frame more or less.
  Seconds(0.25);
  EXPECT_NEAR(Drawn("Box/Pop").scale, 0.5f, 0.04f);
  // A parent's motion carries its children: Pop is drawn nearer the box's centre while small.
  Rect drawn;
  Drawn("Box/Pop", &drawn);
  const Rect placed = Get("Box/Pop").WorldRect();
  EXPECT_NEAR(drawn.w, placed.w * Drawn("Box/Pop").scale, 0.01f);

  Get("Box").SetActive(false);
  // lastFrame marks when the motion was last advanced. If it is unchanged after two seconds of
  // frames, the motion was skipped altogether, not merely left undrawn.
  const int64_t seen = Get("Box/Pop").motion->lastFrame;
  Seconds(2);
  EXPECT_EQ(Get("Box/Pop").motion->lastFrame, seen) << "hidden: not advanced";
  Get("Box").SetActive(true);
  Frames(1);
  EXPECT_FLOAT_EQ(Drawn("Box/Pop").scale, 0.0f) << "starts over when shown again";
  // The hand shows its gesture once per launch, however often its screen is shown.
  EXPECT_FLOAT_EQ(Drawn("Box/Hand").opacity, 0.0f);
  // Well past Pop's 0.5 s, so a finished show clip is seen to hold its last key and not to start
  // again.
  Seconds(1.5);
  EXPECT_FLOAT_EQ(Drawn("Box/Pop").scale, 1.0f);
}

TEST_F(Motion, ARevealPlaysWhenTheObjectItselfIsShownNotWhenItsScreenComesBack) {
  Get("Box/Star").SetActive(true);
  Frames(1);
  EXPECT_FLOAT_EQ(Drawn("Box/Star").scale, 0.0f);
  // The reveal lasts 0.4 s, so it has finished here. That matters below: a replay would begin at
  // scale 0 and could not be mistaken for the finished 1.
  Seconds(0.5);
  EXPECT_FLOAT_EQ(Drawn("Box/Star").scale, 1.0f);
  Get("Box").SetActive(false);
  Frames(1);
  Get("Box").SetActive(true);
  Frames(1);
  EXPECT_FLOAT_EQ(Drawn("Box/Star").scale, 1.0f);
  // Earned while its screen was away: it pops when the screen comes back.
  Get("Box/Star").SetActive(false);
  // Gives Star a frame in the off state. Without it, Star would go off and on again between two
  // frames.
  Frames(1);
  Get("Box").SetActive(false);
  Get("Box/Star").SetActive(true);
  Frames(1);
  Get("Box").SetActive(true);
  Frames(1);
  EXPECT_FLOAT_EQ(Drawn("Box/Star").scale, 0.0f);
}

TEST_F(Motion, ATallyFillsASlotWithThePictureShownAtEachShowingAndEmptiesOnTheNextVisit) {
  // Asks for the sprite as drawn. A tally changes only that; the slot's own image->sprite stays
  // what the scene file gave it, which is checked separately below.
  auto drawn = [&](const char* slot) {
    return engine::DrawnSprite(Get((std::string("Hunt/Progress/") + slot).c_str()))->name;
  };
  SceneObject& clap = Get("Hunt/Clap");
  clap.SetActive(true);
  Frames(1);
  EXPECT_EQ(drawn("Slot0"), "star");
  EXPECT_EQ(drawn("Slot1"), "cup");
  EXPECT_LT(Drawn("Hunt/Progress/Slot0").scale, 0.2f) << "the slot that filled pops";
  EXPECT_EQ(Get("Hunt/Progress/Slot0").image->sprite->name, "cup") << "its own image stays";
  Frames(5);
  clap.SetActive(false);
  // The bubble changes between the two showings, so the second slot must take moon while the first
  // keeps star: a slot holds the picture from the moment it was filled and does not follow the
  // bubble.
  Get("Hunt/Bubble").image->sprite = stage.assets.FindSprite("moon");
  // A frame with Clap hidden separates the two showings, so that the next SetActive counts as a
  // new one.
  Frames(1);
  clap.SetActive(true);
  Frames(1);
  EXPECT_EQ(drawn("Slot0"), "star");
  EXPECT_EQ(drawn("Slot1"), "moon");

  Get("Hunt").SetActive(false);
  Frames(1);
  // Clap's own flag is still on, so it comes back into view together with Hunt. Both slots are
  // nevertheless expected empty: this return begins a new visit and does not count as a showing.
  Get("Hunt").SetActive(true);
  Frames(1);
  EXPECT_EQ(drawn("Slot0"), "cup");
  EXPECT_EQ(drawn("Slot1"), "cup");
}

TEST_F(Motion, TheHandPlaysOncePerLaunch) {
  // The middle key, at 0.5 s, is the peak of the gesture: opacity 1 and 100 units to the right.
  // The shift appears in the drawn rectangle only, so it is measured against WorldRect.
  Seconds(0.5);
  EXPECT_NEAR(Drawn("Box/Hand").opacity, 1.0f, 0.05f);
  Rect drawn;
  Drawn("Box/Hand", &drawn);
  EXPECT_NEAR(drawn.x - Get("Box/Hand").WorldRect().x, 100.0f, 5.0f);
  Seconds(1);
  EXPECT_FLOAT_EQ(Drawn("Box/Hand").opacity, 0.0f);
  // Another visit of the scene in the same launch: the hand stays at rest.
  std::string error;
  // Opened again without ForgetLaunch, unlike in SetUp. Half a second in, a hand that played again
  // would be at its peak opacity of 1, so reading 0 proves that it did not start.
  ASSERT_TRUE(stage.engine.OpenScene("moving", &error)) << error;
  Seconds(0.5);
  EXPECT_FLOAT_EQ(Drawn("Box/Hand").opacity, 0.0f);
}

TEST_F(Motion, ALoopRestsAfterTwentySecondsWithoutATouchAndResumesAtTheNext) {
  Seconds(0.5);
  EXPECT_NEAR(Drawn("Box/Spin").rotation, 10.0f, 0.5f);
  // Brings the untouched time to about 19.5 s, just short of the twenty after which loops rest.
  Seconds(19.0);
  EXPECT_TRUE(Get("Box/Spin").motion->Playing());
  Seconds(1.6);  // past 20 s, and the cycle under way has ended
  EXPECT_FALSE(Get("Box/Spin").motion->Playing());
  EXPECT_FLOAT_EQ(Drawn("Box/Spin").rotation, 0.0f);
  // Tap itself runs two frames, so by the next check the new cycle is slightly past its peak of 10
  // degrees at 0.5 s; the loose bound of 5 leaves room for that.
  Tap("Box");  // a touch anywhere
  Seconds(0.5);
  EXPECT_GT(Drawn("Box/Spin").rotation, 5.0f);
}

TEST_F(Motion, InvitationsTakeTurnsEveryEightSecondsSkipWhatIsCoveredAndRestWithTheScene) {
  Get("Box").SetActive(false);  // its loop would keep the scene moving
  // A letter is added only when it differs from the last one, so the many frames of one wiggle
  // count once. Two turns in a row by the same window would also show as one letter.
  std::string order;
  // 3840 frames, or 64 s at sixty frames a second: time for eight turns at one every 8 s. Two
  // letters at the end therefore mean that the invitations stopped, not that the watching did.
  for (int i = 0; i < 8 * 60 * 8; ++i) {
    Frames(1);
    for (const char* w : {"A", "B", "C"})
      if (Wiggling((std::string("Windows/") + w).c_str()) && (order.empty() || order.back() != *w))
        order += *w;
  }
  // C lies under the veil; at 8 s and 16 s, then the scene rests.
  EXPECT_EQ(order, "AB");
  EXPECT_FALSE(stage.engine.motion().moving());

  // A touch starts the count again.
  Tap("Windows/B");
  order.clear();
  // A wiggle starting 8 s after the touch lasts until 8.4 s, so 8.3 s looks into the middle of it.
  Seconds(8.3);
  for (const char* w : {"A", "B"})
    if (Wiggling((std::string("Windows/") + w).c_str())) order += *w;
  // Whose turn it is after the touch is left open; what counts is that exactly one of the two
  // moves.
  EXPECT_EQ(order.size(), 1u);
}

TEST_F(Motion, AThingUsedByItsDragCopyInvitesNoMoreUntilItComesIntoViewAgain) {
  std::string error;
  // Added beside the scene that SetUp opened. Each motion here is a list, the shared wiggle plus a
  // usedAt naming the bowl, so both ingredients follow the same rule with the same target.
  ASSERT_TRUE(stage.files.AddScene(R"(scene: recipe
objects:
  - name: Screen
    stretch: true
    children:
      - {name: Bowl, pos: [960, 800], size: [300, 200], trigger: true}
      - {name: Eggs, tag: eggs, pos: [300, 300], size: [100, 100], image: {sprite: cup, catch: true},
         trigger: true, motion: [wiggle, {usedAt: Screen/Bowl}]}
      - {name: Milk, tag: milk, pos: [600, 300], size: [100, 100], image: {sprite: cup, catch: true},
         trigger: true, motion: [wiggle, {usedAt: Screen/Bowl}]}
)",
                                   "recipe.yaml", &error))
      << error;
  ASSERT_TRUE(stage.engine.OpenScene("recipe", &error)) << error;
  Frames(1);
  // A drag copy of the eggs, made under the finger, goes into the bowl.
  stage.runtime.Press(300, 300);
  Frames(1);
  SceneObject& copy = stage.engine.Duplicate(Get("Screen/Eggs"), Get("Screen"));
  Frames(1);
  copy.SetPosition({960, 800, 0});
  // The copy has to lie over the bowl for some frames before the release, as it is destroyed soon
  // after. From then on, that the eggs were used must be remembered without the copy.
  Frames(2);
  stage.runtime.Release(960, 800);
  Frames(1);
  stage.engine.Destroy(copy);
  std::string order;
  // Notes who wiggles, frame by frame, adding a letter only when it changes. Two turns by the milk
  // thus give M, and a turn each gives two letters.
  auto watch = [&](double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      Frames(1);
      for (const char* w : {"Eggs", "Milk"})
        if (Wiggling((std::string("Screen/") + w).c_str()) && (order.empty() || order.back() != *w))
          order += *w;
    }
  };
  watch(20);
  EXPECT_EQ(order, "M") << "only the milk, at 8 s and 16 s";

  // Hiding and showing the whole screen is what makes the eggs count as unused again; nothing is
  // done to the eggs themselves.
  Get("Screen").SetActive(false);
  Frames(1);
  Get("Screen").SetActive(true);
  // The touch restarts the count of 8 s, so the next 20 s hold two turns, at about 8 s and 16 s.
  Tap("Screen/Milk");
  order.clear();
  watch(20);
  // Sorted because either ingredient may go first; only that both had a turn is checked.
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, "EM") << "the recipe begins again: both take turns";
}

TEST_F(Motion, ABurstThrowsTheSameSpecksEveryRunAndEnds) {
  // Writes each speck as whole numbers followed by one space, until SpeckAt returns false, so
  // counting spaces counts specks. The empty rectangle at the origin keeps the burst's own
  // placement out of the text.
  auto specks = [](const engine::Burst& b) {
    std::string s;
    engine::Speck k;
    for (size_t i = 0; b.SpeckAt(i, {0, 0, 0, 0}, k); ++i)
      s += std::to_string(int(k.rect.x)) + "," + std::to_string(int(k.rect.y)) + " ";
    return s;
  };
  Seconds(0.3);
  const engine::Burst& burst = *Get("Box/Confetti").burst;
  const std::string first = specks(burst);
  EXPECT_EQ(std::count(first.begin(), first.end(), ' '), 20);

  // A second engine is taken through the same steps, one frame and then 0.3 s, because the text
  // matches only at the same moment of the burst. Equal text then means that nothing random
  // differs between runs.
  Stage other;
  std::string error;
  ASSERT_TRUE(other.files.AddScene(kScene, "moving.yaml", &error)) << error;
  ASSERT_TRUE(other.engine.OpenScene("moving", &error)) << error;
  other.runtime.Frames(other.engine, 1);
  other.runtime.Seconds(other.engine, 0.3);
  EXPECT_EQ(specks(*other.engine.Find("Box/Confetti")->burst), first);

  // Together with the earlier 0.3 s this makes 1.1 s, past the burst's one second.
  Seconds(0.8);
  EXPECT_FALSE(burst.Flying());
  // A copy bursts when it is shown, whatever its original did.
  SceneObject& copy = stage.engine.Duplicate(Get("Box/Confetti"), Get("Box"));
  Frames(1);
  EXPECT_TRUE(copy.burst->Flying());
}

TEST_F(Motion, AReleaseClipPlaysForWhatAppearedUnderAFingerWhenTheFingersLift) {
  stage.runtime.Press(100, 100);
  Frames(1);
  // A drag copy is made while the finger is down; the original was there before.
  SceneObject& copy = stage.engine.Duplicate(Get("Copy"), stage.engine.root());
  Frames(2);
  stage.runtime.Release(100, 100);
  Frames(1);
  // Falls inside the 0.1 s release clip, so the copy is caught partly shrunk and partly faded; at
  // the clip's end both values would be 0.
  Seconds(0.05);
  // The copy is read through its reference, since the path Copy, used further down, finds the
  // original.
  Rect r = copy.WorldRect();
  const Pose letGo = engine::DrawnPose(copy, r);
  EXPECT_NEAR(letGo.scale, 0.25f, 0.1f);
  EXPECT_LT(letGo.opacity, 0.5f);
  EXPECT_FLOAT_EQ(Drawn("Copy").scale, 1.0f);
}

// A test on a scene of its own.
class OwnScene : public ::testing::Test {
 protected:
  // A failed ASSERT in here returns from this helper only, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well. Unlike Motion's SetUp, it runs no frame.
  void Open(const char* name, const char* text) {
    engine::MotionDirector::ForgetLaunch();
    std::string error;
    ASSERT_TRUE(stage.files.AddScene(text, std::string(name) + ".yaml", &error)) << error;
    ASSERT_TRUE(stage.engine.OpenScene(name, &error)) << error;
  }
  Stage stage;
};

// The living room's painting, once turned straight, is tidy: the invitations pass it by.
TEST_F(OwnScene, AThingDoneByItsAnimatorInvitesNoMoreUntilItIsUndone) {
  ASSERT_NO_FATAL_FAILURE(Open("tidying", R"(scene: tidying
motions:
  wiggle:
    clips:
      - on: invite
        keys: [{t: 0}, {t: 0.2, rotation: 8}, {t: 0.4}]
objects:
  - name: Painting
    pos: [300, 300]
    size: [200, 200]
    image: {sprite: cup, catch: true}
    animator:
      params: {straight: false}
      states: [{when: {straight: true}, rotation: 0}]
    motion: [wiggle, {doneWhile: straight}]
)"));
  SceneObject& painting = *stage.engine.Find("Painting");
  auto wiggling = [&](const SceneObject& o) { return o.motion->pose.rotation != 0; };
  painting.animator->SetBool("straight", true);
  // An invitation at 8 s would be 0.1 s into its wiggle here, with rotation away from 0, so a
  // still painting has been passed over.
  stage.runtime.Seconds(stage.engine, 8.1);  // the first invitation
  EXPECT_FALSE(wiggling(painting));

  painting.animator->SetBool("straight", false);  // the room begins again
  // Now at 16.1 s, again 0.1 s into a turn. Changing the parameter is no touch, so the count has
  // run on from the start.
  stage.runtime.Seconds(stage.engine, 8);
  EXPECT_TRUE(wiggling(painting));
}

// A hunt's hand goes to whatever picture the bubble shows, wherever it lies; only drawn there.
TEST_F(OwnScene, AimedKeysGoToThePictureTheBubbleShowsAndStayWhenNoneMatches) {
  // The aimed keys hold the same offset from 0.5 s to 9 s, so the hand stays on its target through
  // all the checks, which end soon after 1 s.
  ASSERT_NO_FATAL_FAILURE(Open("aiming", R"(scene: aiming
objects:
  - name: Hunt
    children:
      - {name: Bubble, pos: [960, 100], image: moon}
      - {name: Moon, pos: [300, 700], size: [100, 100], image: moon}
      - {name: Sun, pos: [1500, 800], size: [100, 100], image: sun}
      - name: Hand
        pos: [900, 300]
        size: [100, 100]
        image: cup
        motion:
          clips:
            - on: show
              aim: {match: Hunt/Bubble, in: Hunt}
              keys: [{t: 0}, {t: 0.5, x: 20, y: 30, aimed: true}, {t: 9, x: 20, y: 30, aimed: true}]
)"));
  SceneObject& bubble = *stage.engine.Find("Hunt/Bubble");
  const SceneObject& hand = *stage.engine.Find("Hunt/Hand");
  // DrawnPose is called for what it does to r; the pose it returns is not needed.
  auto drawnCentre = [&] {
    Rect r = hand.WorldRect();
    engine::DrawnPose(hand, r);
    return engine::Vec2{r.x + r.w / 2, r.y + r.h / 2};
  };
  auto centre = [&](const char* path) {
    const Rect r = stage.engine.Find(path)->WorldRect();
    return engine::Vec2{r.x + r.w / 2, r.y + r.h / 2};
  };
  const Rect placed = hand.WorldRect();
  stage.runtime.Seconds(stage.engine, 1);
  // The bubble lies in Hunt and shows the moon too, yet the hand must go to the object Moon. An
  // aimed key's x and y are offsets from the target's centre, here 20 and 30.
  EXPECT_NEAR(drawnCentre().x, centre("Hunt/Moon").x + 20, 0.01);
  EXPECT_NEAR(drawnCentre().y, centre("Hunt/Moon").y + 30, 0.01);

  bubble.image->sprite = stage.engine.Find("Hunt/Sun")->image->sprite;  // the next target
  stage.runtime.Frames(stage.engine, 1);
  EXPECT_NEAR(drawnCentre().x, centre("Hunt/Sun").x + 20, 0.01);
  EXPECT_NEAR(drawnCentre().y, centre("Hunt/Sun").y + 30, 0.01);

  // WorldRect still gives the place of a hidden object, so the last position of the hand can be
  // compared with Sun's centre.
  stage.engine.Find("Hunt/Sun")->SetActive(false);  // found: nothing matches now
  stage.runtime.Frames(stage.engine, 1);
  EXPECT_NEAR(drawnCentre().x, centre("Hunt/Sun").x + 20, 0.01) << "stays where it went";
  EXPECT_EQ(hand.WorldRect().x, placed.x) << "where the hand is for the game stays";
  EXPECT_EQ(hand.WorldRect().y, placed.y);
}

// A browser builds a scene apart from the frame that asked for it: drawn frame by frame, the new
// scene pops in as it does when that frame's end builds it, its show clips starting in that frame.
TEST(MotionHeldLoad, ASceneBuiltApartPopsInAsOneBuiltAtTheFramesEnd) {
  // Runs the same change of scene either way and returns Pop's drawn scale at four moments a frame
  // apart, the first right after the scene is built. Each run has its own stage and a cleared
  // launch record, so the two do not affect each other.
  const auto popScales = [](bool hold) {
    engine::MotionDirector::ForgetLaunch();
    Stage stage;
    std::string error;
    EXPECT_TRUE(stage.files.AddScene("scene: before\nobjects: [{name: Old, image: cup}]\n",
                                     "before.yaml", &error))
        << error;
    EXPECT_TRUE(stage.files.AddScene(R"(scene: after
objects:
  - name: Pop
    image: cup
    motion: {clips: [{on: show, keys: [{t: 0, scale: 0}, {t: 0.5, scale: 1, ease: linear}]}]}
)",
                                     "after.yaml", &error))
        << error;
    EXPECT_TRUE(stage.engine.OpenScene("before", &error)) << error;
    stage.runtime.Frames(stage.engine, 1);
    stage.engine.LoadScene("after");
    if (hold) {
      // Steps the engine by one frame's time but leaves the requested load waiting, which is why
      // Old can still be found until CarryOutLoad.
      stage.engine.StepHoldingLoad(engine::HeadlessRuntime::kStep);
      EXPECT_NE(stage.engine.Find("Old"), nullptr);
      stage.engine.CarryOutLoad();
    } else {
      stage.runtime.Frames(stage.engine, 1);
    }
    std::vector<float> scales;
    for (int i = 0; i < 4; ++i) {
      SceneObject* pop = stage.engine.Find("Pop");
      // An ASSERT cannot be used in a lambda that returns a value, so the null case is reported
      // here and the loop is left before Pop is used.
      EXPECT_NE(pop, nullptr);
      if (!pop) break;
      Rect r = pop->WorldRect();
      scales.push_back(engine::DrawnPose(*pop, r).scale);
      stage.runtime.Frames(stage.engine, 1);
    }
    return scales;
  };
  const std::vector<float> built = popScales(false);
  ASSERT_EQ(built.size(), 4u);
  EXPECT_FLOAT_EQ(built[0], 0.0f);
  // In a linear 0.5 s clip each frame adds about 0.033, so the fourth sample has grown but is far
  // from 1.
  EXPECT_GT(built[3], built[1]);
  EXPECT_LT(built[3], 1.0f);
  // Compared exactly: even a start one frame late would shift every later value.
  EXPECT_EQ(popScales(true), built);
}

TEST(AnimatorOutOfView, AHiddenAnimatorTakesItsStateAtOnceAndAShownOneTweens) {
  Stage stage;
  std::string error;
  ASSERT_TRUE(stage.files.AddScene(R"(scene: cards
objects:
  - name: Screen
    children:
      - name: Card
        image: cup
        animator:
          params: {big: false}
          tween: 0.5
          states:
            - {when: {big: true}, scale: 2}
            - {scale: 1}
)",
                                   "cards.yaml", &error))
      << error;
  ASSERT_TRUE(stage.engine.OpenScene("cards", &error)) << error;
  SceneObject& screen = *stage.engine.Find("Screen");
  SceneObject& card = *stage.engine.Find("Screen/Card");
  stage.runtime.Frames(stage.engine, 1);

  card.animator->SetBool("big", true);
  // Two frames are about 0.03 s of the 0.5 s tween, so the scale has just left 1.
  stage.runtime.Frames(stage.engine, 2);
  EXPECT_GT(card.animator->scale, 1.0f);
  EXPECT_LT(card.animator->scale, 2.0f) << "shown: a tween";

  // The parent is hidden, not the card, whose own flag stays on. The tween is also still under
  // way, so the next frame must drop it and land exactly on 1.
  screen.SetActive(false);
  card.animator->SetBool("big", false);
  stage.runtime.Frames(stage.engine, 1);
  EXPECT_FLOAT_EQ(card.animator->scale, 1.0f) << "hidden: at once";
}

}  // namespace
}  // namespace lhtest
