// Motion that is only looked at: keyframed clips that move, scale, turn, fade and shade an
// object's picture, and bursts of confetti or sparkles. Both come from scene data and run on the
// game clock, so every run of the same input draws the same frames. Neither touches what scripts
// see: an object's position, size, tap area and trigger stay where the scene put them, and no hook
// is ever called from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/components.h"
#include "platform/handle.h"
#include "platform/types.h"

namespace engine {

class Engine;
class SceneObject;

// How an object is drawn compared with where it is: the offset in scene pixels, a scale and a
// turn about its centre (counter-clockwise degrees), an opacity and a shade (1 is its own colour,
// less is darker).
struct Pose {
  Vec2 offset;
  float scale = 1, rotation = 0, opacity = 1, shade = 1;
};

// The curve of the segment that ends at a key.
enum class Ease : uint8_t { kLinear, kOut, kIn, kInOut, kBackOut };

struct MotionKey {
  float time = 0;  // seconds from the clip's start
  Pose pose;
  Ease ease = Ease::kOut;
  bool aimed = false;  // its x and y are from the centre of what the clip aims at
};

enum class Cue : uint8_t {
  kShow,     // once, each time the object comes into view
  kReveal,   // once, when it is shown after being seen hidden (a star earned), not when its screen
             // is
  kPress,    // toward its last key while a finger holds the object (or `watch`), then back to rest
  kRelease,  // once, when the fingers lift, if it came into view under one (a drag copy)
  kLoop,     // over and over while shown, resting after a while without a touch
  kInvite,   // once after a while without a touch, then again, a few times
};

struct MotionClip {
  Cue cue = Cue::kShow;
  std::vector<MotionKey> keys;  // times ascending; the pose before the first key is the first key's
  float back = 0.25f;           // press: seconds to spring back after the release
  ObjRef watch;                 // press: whose press plays it; none: the object's own
  std::string once;             // show: a clip with this name plays only the first time in a launch
  // What aimed keys go to, looked for while the clip plays: the object under `aimWithin` showing
  // the picture `aimPicture` shows (a hunt's target, by its bubble). `aim` is from the object's
  // centre to its centre; it stays where it was while nothing matches.
  ObjRef aimPicture, aimWithin;
  Vec2 aim;

  // Where it is: the clip's clock, or below zero when it is not playing.
  float clock = -1;
  float backClock = -1;  // press: the spring back runs, from `held`
  Pose held;

  float length() const { return keys.empty() ? 0 : keys.back().time; }
  Pose At(float t) const;
};

// The paths a motion names, each found once every object of the scene exists.
enum class Watched : uint8_t { kPress, kAimPicture, kAimWithin, kUsedAt };

struct Motion {
  Pose rest;  // drawn while no clip plays
  std::vector<MotionClip> clips;
  // A drag copy of the object touching this means the object has been used (an ingredient in
  // the bowl): it invites no more until it comes into view again.
  ObjRef usedAt;
  // A parameter of the object's own animator that, while true, means the thing is done (the
  // painting turned straight): it invites no more.
  std::string doneWhile;

  // The pose drawn now, and the last frame it was worked out in: a gap means the object was out
  // of view (or is new), and coming into view plays the show clips.
  Pose pose;
  int64_t lastFrame = -1;
  bool offSeen = false;     // it was hidden while its parent was in view, for the reveal cue
  bool fingerSeen = false;  // it came into view while a finger was down, for the release cue

  bool Playing() const;
  // Where the object a path names goes: for kUsedAt the motion's own, else clip `clip`'s.
  ObjRef& Watching(size_t clip, Watched what);
  // For a copy: as if it had never been seen.
  void Restart();
};

// One speck of a burst.
struct Particle {
  Vec2 position, velocity;  // position: where in the emitter's rect, 0..1 across and down
  float angle = 0, spin = 0, size = 0;
  uint8_t sprite = 0;
};

// Where a speck is drawn, in scene pixels.
struct Speck {
  Rect rect;
  float angle = 0, opacity = 1;
  const Sprite* sprite = nullptr;
};

// A burst of specks flying out from the object's rect (its centre, if it has no size) when it
// comes into view, drawn where the
// object lies in drawing order. The pool is made when the scene is built, at its full size.
struct Burst {
  static constexpr size_t kMaxParticles = 96;
  std::vector<const Sprite*> sprites;
  int count = 30;
  float seconds = 1.4f;                // how long a speck lives
  Vec2 speed{500, 1100};               // scene pixels per second, the slowest and the fastest
  float direction = 90, spread = 360;  // degrees, counter-clockwise from the right; the fan's width
  float gravity = 1400;                // pixels per second per second, downward
  float size = 40;
  float again = 0;  // seconds between bursts while shown; 0: one burst each time it is shown

  std::array<Particle, kMaxParticles> pool{};
  float clock = -1;  // since the last burst, below zero when nothing flies
  uint32_t bursts = 0;
  int64_t lastFrame = -1;

  bool Flying() const { return clock >= 0 && clock < seconds; }
  // Speck `i` as it flies now, thrown from within `from`; false if it does not fly.
  bool SpeckAt(size_t i, const Rect& from, Speck& out) const;
  void Restart() {
    clock = -1;
    lastFrame = -1;
  }
};

// A row of slots (the object's children) that fill one by one: each time `counted` comes into
// view, the next slot draws the picture `picture` shows at that moment (a hunt's finds). Emptied
// whenever the row comes into view. Only drawn: the slots' own images stay as the scene made them.
struct Tally {
  static constexpr size_t kMaxSlots = 8;
  ObjRef counted, picture;
  std::array<const Sprite*, kMaxSlots> filled{};
  size_t count = 0;
  bool countedShown = false;
  int64_t lastFrame = -1;

  void Restart() {
    count = 0;
    lastFrame = -1;
  }
};

// The picture an object is drawn with: its own, or what its tally row filled its slot with.
const Sprite* DrawnSprite(const SceneObject& o);

// The scene-wide side of motion: when the last touch was, whose turn it is to invite.
class MotionDirector {
 public:
  // After this long without a touch the scene rests: loops end their cycle and no invitation
  // comes, so a tablet left alone draws nothing (invitations come at 8 s and 16 s).
  static constexpr double kAmbientSeconds = 20;
  static constexpr double kInviteSeconds = 8;

  // Once per frame, after the frame's scripts and any scene load: what is drawn next.
  void Advance(Engine& engine, double dt);
  // A touch, or a scene opening: the quiet starts over, and so do the invitations.
  void Touched(double now);
  // True while anything drawn is moving.
  bool moving() const { return moving_; }

  // Clips named `once` have played in this process; tests start afresh.
  static void ForgetLaunch();

 private:
  void AdvanceObject(Engine& engine, SceneObject& o, float dt, bool fingers);
  void Count(Engine& engine, SceneObject& o);
  void Invite(Engine& engine);

  double lastTouch_ = 0;
  double nextInvite_ = kInviteSeconds;
  size_t nextInviter_ = 0;  // whose turn it is, in tree order
  bool moving_ = false;
  std::vector<SceneObject*> inviters_;
  // Tags of things used since they came into view (short tags: no allocation).
  std::vector<std::string> usedTags_;
};

// The pose an object is drawn with: its own and every parent's, composed about their centres.
// `rect` is the object's world rect; it comes back where it is drawn.
Pose DrawnPose(const SceneObject& o, Rect& rect);

// Tint with the pose's shade and opacity.
Color Shaded(Color c, const Pose& p);

}  // namespace engine
