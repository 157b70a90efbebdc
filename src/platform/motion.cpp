/*
 * Moves what is drawn without moving the objects themselves. Once a frame MotionDirector::Advance
 * walks the active tree, runs the clips, bursts and tallies it finds, and then lets Invite start a
 * hint on an idle screen. Drawing reads the results through DrawnPose, DrawnSprite and
 * Burst::SpeckAt. A negative clock means not running, and each part keeps the number of the frame
 * that last visited it: a gap in those numbers is how the code knows that something has just come
 * into view.
 */
#include "platform/motion.h"

#include <algorithm>
#include <cmath>

#include "platform/contacts.h"
#include "platform/engine.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Maps progress from 0 to 1 onto a curve with the same ends. At the halfway point kOut gives 0.75,
// kIn 0.25 and kInOut 0.5.
float Eased(Ease e, float t) {
  switch (e) {
    case Ease::kLinear:
      return t;
    case Ease::kOut:
      return 1 - (1 - t) * (1 - t);
    case Ease::kIn:
      return t * t;
    case Ease::kInOut:
      return (1 - std::cos(kPi * t)) / 2;
    case Ease::kBackOut: {
      // Overshoots by about a tenth and settles: a spring.
      constexpr float c = 1.70158f;
      const float u = t - 1;
      // With u = t - 1 this is 0 at t = 0 and 1 at t = 1, with a peak near 1.1 at about t = 0.58.
      return 1 + (c + 1) * u * u * u + c * u * u;
    }
  }
  return t;
}

Pose Mix(const Pose& a, const Pose& b, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  return {{mix(a.offset.x, b.offset.x), mix(a.offset.y, b.offset.y)},
          mix(a.scale, b.scale),
          mix(a.rotation, b.rotation),
          mix(a.opacity, b.opacity),
          mix(a.shade, b.shade)};
}

// Clips playing at once add their offsets and turns and multiply the rest.
void Compose(Pose& into, const Pose& p) {
  into.offset.x += p.offset.x;
  into.offset.y += p.offset.y;
  into.rotation += p.rotation;
  into.scale *= p.scale;
  into.opacity *= p.opacity;
  into.shade *= p.shade;
}

// Exact comparison is enough: a pose that is merely close to rest is still applied, so nothing
// snaps.
bool IsRest(const Pose& p) {
  return p.offset.x == 0 && p.offset.y == 0 && p.scale == 1 && p.rotation == 0 && p.opacity == 1 &&
         p.shade == 1;
}

// Names of the clips that play once per launch and have played.
std::vector<std::string>& PlayedOnce() {
  // Shared by the whole process, so it outlasts scenes and directors until ForgetLaunch empties
  // it.
  static std::vector<std::string> names;
  return names;
}

// A fixed sequence per burst and speck, so every run throws the same confetti; the game's own
// random numbers are the scripts' and are not drawn from here.
struct Scatter {
  uint32_t s;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The remainder runs from 0 to 10006, so the result covers 0 to 1 with both ends included.
    return float(s % 10007) / 10006.0f;
  }
};

// Plays a one-shot clip on from where it is; it ends after its last key.
void RunOnce(MotionClip& c, float dt) {
  if (c.clock < 0) return;
  c.clock += dt;
  if (c.clock > c.length()) c.clock = -1;
}

}  // namespace

// Before the first key the first pose holds, after the last key the last one does. In between, the
// easing belongs to the key being approached, not the one being left.
Pose MotionClip::At(float t) const {
  if (keys.empty()) return {};
  auto pose = [this](const MotionKey& k) {
    Pose p = k.pose;
    // An aimed key is relative to the target found at run time, so `aim` is added on each reading
    // and the stored key stays as written.
    if (k.aimed) p.offset.x += aim.x, p.offset.y += aim.y;
    return p;
  };
  if (t <= keys.front().time) return pose(keys.front());
  for (size_t i = 1; i < keys.size(); ++i)
    if (t < keys[i].time) {
      const MotionKey &a = keys[i - 1], &b = keys[i];
      // The divisor is above zero even when keys share a time: the search got here with a.time <=
      // t < b.time.
      return Mix(pose(a), pose(b), Eased(b.ease, (t - a.time) / (b.time - a.time)));
    }
  return pose(keys.back());
}

// Hands out the reference itself, so the caller can set it. `clip` must be a valid index except
// for kUsedAt, which belongs to the whole motion and ignores it.
ObjRef& Motion::Watching(size_t clip, Watched what) {
  switch (what) {
    case Watched::kPress:
      return clips[clip].watch;
    case Watched::kAimPicture:
      return clips[clip].aimPicture;
    case Watched::kAimWithin:
      return clips[clip].aimWithin;
    case Watched::kUsedAt:
      break;
  }
  return usedAt;
}

bool Motion::Playing() const {
  for (const MotionClip& c : clips)
    if (c.clock >= 0 || c.backClock >= 0) return true;
  return false;
}

void Motion::Restart() {
  // Leaves offSeen alone: AdvanceObject restarts a motion first and then needs that flag to choose
  // whether a reveal plays.
  for (MotionClip& c : clips) c.clock = c.backClock = -1;
  pose = rest;
  lastFrame = -1;
  fingerSeen = false;
}

void MotionDirector::ForgetLaunch() {
  PlayedOnce().clear();
}

void MotionDirector::Touched(double now) {
  lastTouch_ = now;
  // Puts the first invitation a full interval after the touch, however many had already been
  // given.
  nextInvite_ = kInviteSeconds;
}

void MotionDirector::Advance(Engine& engine, double dt) {
  const bool fingers = engine.anyPointerHeld();
  // Repeated for as long as a finger is down, so the idle time counts from the release and not
  // from the press.
  if (fingers) Touched(engine.time());
  moving_ = false;
  // Holds plain pointers, so it is refilled by each walk and used by Invite before Advance
  // returns.
  inviters_.clear();
  // Hidden subtrees are not entered: what is out of view does not move.
  auto visit = [&](auto& self, SceneObject& o) -> void {
    if (o.destroyed()) return;
    if (!o.activeSelf()) {
      // Noted on the switched-off object itself, not on the objects below it, which the walk does
      // not reach.
      if (o.motion) o.motion->offSeen = true;
      return;
    }
    if (o.motion || o.burst) AdvanceObject(engine, o, float(dt), fingers);
    // Runs before the children are visited, so a slot that fills now has its reveal clock set when
    // the walk gets to it.
    if (o.tally) Count(engine, o);
    for (size_t i = 0; i < o.children().size(); ++i) self(self, *o.children()[i]);
  };
  visit(visit, engine.root());
  Invite(engine);
}

void MotionDirector::AdvanceObject(Engine& engine, SceneObject& o, float dt, bool fingers) {
  const int64_t frame = engine.frame();
  const bool ambient = engine.time() - lastTouch_ < kAmbientSeconds;
  if (o.motion) {
    Motion& m = *o.motion;
    // The walk skips hidden objects, so their stamp falls behind. Last seen in frame 10 and met
    // again in frame 15, the object is fresh because 10 is not 14.
    const bool fresh = m.lastFrame != frame - 1;
    if (fresh) {
      // Seen before: the thing itself back in view (its recipe begins again), used anew. Never
      // seen: new, and if a finger is down, a drag copy made under it.
      const bool returning = m.lastFrame >= 0;
      m.Restart();
      m.fingerSeen = fingers && !returning;
      // Forgets that the tag was used, so the thing can invite again; Restart has already put its
      // clips back to the start.
      if (returning && m.usedAt) std::erase(usedTags_, o.tag());
    }
    m.lastFrame = frame;
    // A drag copy touching where its thing is used marks that thing used.
    if (const SceneObject* at = m.usedAt.get();
        at && m.fingerSeen && !o.tag().empty() && BodyRect(o).Overlaps(BodyRect(*at)) &&
        std::find(usedTags_.begin(), usedTags_.end(), o.tag()) == usedTags_.end())
      usedTags_.push_back(o.tag());
    for (MotionClip& c : m.clips) {
      switch (c.cue) {
        case Cue::kShow:
          if (fresh) {
            auto& played = PlayedOnce();
            if (c.once.empty() || std::find(played.begin(), played.end(), c.once) == played.end()) {
              if (!c.once.empty()) played.push_back(c.once);
              c.clock = 0;
            }
          } else {
            RunOnce(c, dt);
          }
          break;
        case Cue::kReveal:
          // Needs the object to have been seen switched off. One that is simply there when its
          // scene appears does not play its reveal.
          if (fresh && m.offSeen)
            c.clock = 0;
          else if (!fresh)
            RunOnce(c, dt);
          break;
        case Cue::kPress: {
          const SceneObject* watched = c.watch ? c.watch.get() : &o;
          if (watched && engine.pressing(*watched)) {
            c.backClock = -1;
            // The clock stops at the clip's length, so the last pose stays for as long as the
            // press does.
            c.clock = c.clock < 0 ? 0 : std::min(c.clock + dt, c.length());
          } else if (c.clock >= 0) {
            // Keeps the pose reached so far: a press let go halfway springs back from there rather
            // than jumping to the full press first.
            c.held = c.At(c.clock);
            c.clock = -1;
            c.backClock = 0;
          } else if (c.backClock >= 0) {
            c.backClock += dt;
            if (c.backClock >= c.back) c.backClock = -1;
          }
          break;
        }
        case Cue::kRelease:
          // fingerSeen was set when the object appeared under a finger, and clearing it makes the
          // release play once.
          if (!fresh && !fingers && m.fingerSeen) {
            m.fingerSeen = false;
            c.clock = 0;
          } else if (!fresh) {
            RunOnce(c, dt);
          }
          break;
        case Cue::kLoop:
          if (c.clock < 0) {
            if (ambient) c.clock = 0;
          } else if ((c.clock += dt) >= c.length()) {
            // A cycle ends at rest, so a loop that rests stops where it started.
            c.clock = ambient && c.length() > 0 ? std::fmod(c.clock, c.length()) : -1;
          }
          break;
        case Cue::kInvite:
          RunOnce(c, dt);
          // Offers the object for an invitation while its clip is idle, its image is not switched
          // off, its doneWhile flag is not set and its tag has not been used.
          if (c.clock < 0 && (!o.image || o.image->enabled) &&
              (m.doneWhile.empty() || !o.animator || !o.animator->GetBool(m.doneWhile)) &&
              std::find(usedTags_.begin(), usedTags_.end(), o.tag()) == usedTags_.end())
            inviters_.push_back(&o);
          break;
      }
    }
    m.offSeen = false;
    // Done after the clocks and before the poses, so a clip started in this frame is already
    // aimed. The target is looked up again each frame and may move: from a centre at x 100 to one
    // at x 400 the aim is 300.
    for (MotionClip& c : m.clips)
      if (c.clock >= 0 && c.aimPicture)
        if (const SceneObject* picture = c.aimPicture.get(), *within = c.aimWithin.get();
            picture && within)
          if (const SceneObject* target = FindSameSprite(*picture, *within)) {
            const Rect a = o.WorldRect(), b = target->WorldRect();
            c.aim = {b.x + b.w / 2 - (a.x + a.w / 2), b.y + b.h / 2 - (a.y + a.h / 2)};
          }
    Pose pose;
    bool any = false;
    for (const MotionClip& c : m.clips) {
      if (c.clock >= 0) {
        Compose(pose, c.At(c.clock));
      } else if (c.backClock >= 0) {
        // The way back from a press springs past rest and settles, because kBackOut goes beyond 1.
        Compose(pose, Mix(c.held, m.rest, Eased(Ease::kBackOut, c.backClock / c.back)));
      } else {
        continue;
      }
      any = true;
    }
    // The rest pose stands in when no clip runs; it is not added to running clips, whose keys give
    // the whole pose.
    m.pose = any ? pose : m.rest;
    moving_ = moving_ || any;
  }
  if (o.burst) {
    Burst& b = *o.burst;
    const bool fresh = b.lastFrame != frame - 1;
    b.lastFrame = frame;
    // A repeating burst goes off again once `again` seconds have passed, but not on a screen left
    // idle.
    if (fresh || (b.again > 0 && b.clock >= b.again && ambient)) {
      // Each speck's flight is fixed at the burst, and worked out from its age when drawn.
      ++b.bursts;
      b.clock = 0;
      const size_t n = std::min<size_t>(size_t(std::max(b.count, 0)), Burst::kMaxParticles);
      for (size_t i = 0; i < n; ++i) {
        // Seeded by the burst's number and the speck's index, so specks differ from each other and
        // from burst to burst, yet repeat from run to run.
        Scatter r{b.bursts * 2654435761u + uint32_t(i) * 40503u + 1};
        r.Next();
        Particle& p = b.pool[i];
        // Spread is the full width of the fan: direction 90 with spread 40 gives angles from 70 to
        // 110 degrees.
        const float a = (b.direction + (r.Next() - 0.5f) * b.spread) * kPi / 180;
        const float v = b.speed.x + (b.speed.y - b.speed.x) * r.Next();
        p.position = {r.Next(), r.Next()};  // where in the emitter's rect it starts
        // The minus makes 90 degrees fly towards smaller y, against a positive gravity in SpeckAt.
        p.velocity = {std::cos(a) * v, -std::sin(a) * v};
        p.angle = r.Next() * 360;
        p.spin = (r.Next() - 0.5f) * 720;
        p.size = b.size * (0.7f + 0.6f * r.Next());
        p.sprite = b.sprites.empty() ? 0 : uint8_t(i % b.sprites.size());
      }
    } else if (b.clock >= 0) {
      b.clock += dt;
      // A repeating burst keeps its clock running after its specks are gone, because the wait for
      // the next one is measured on it.
      if (b.clock >= b.seconds && b.again <= 0) b.clock = -1;
    }
    moving_ = moving_ || b.Flying();
  }
}

void MotionDirector::Count(Engine& engine, SceneObject& o) {
  Tally& t = *o.tally;
  const bool fresh = t.lastFrame != engine.frame() - 1;
  t.lastFrame = engine.frame();
  const SceneObject* counted = t.counted.get();
  const bool shown = counted && counted->activeInHierarchy();
  if (fresh) t.count = 0;
  // Counts the moment the watched object goes from hidden to shown. The first frame in view only
  // notes its state, so something already showing is not counted, and the count starts from zero
  // each time the row returns.
  if (shown && !t.countedShown && !fresh && t.count < Tally::kMaxSlots) {
    const SceneObject* picture = t.picture.get();
    // The sprite is kept as it is now, so later changes to the picture do not alter slots already
    // filled. A null leaves the slot its own image in DrawnSprite.
    t.filled[t.count] = picture && picture->image ? picture->image->sprite : nullptr;
    // The slot that filled plays its reveal.
    if (t.count < o.children().size())
      if (auto& slot = o.children()[t.count]; slot->motion)
        for (MotionClip& c : slot->motion->clips)
          if (c.cue == Cue::kReveal) c.clock = 0;
    ++t.count;
  }
  t.countedShown = shown;
}

const Sprite* DrawnSprite(const SceneObject& o) {
  const SceneObject* row = o.parent();
  if (row && row->tally)
    for (size_t i = 0; i < row->tally->count && i < row->children().size(); ++i)
      if (row->children()[i].get() == &o && row->tally->filled[i]) return row->tally->filled[i];
  return o.image ? o.image->sprite : nullptr;
}

void MotionDirector::Invite(Engine& engine) {
  const double idle = engine.time() - lastTouch_;
  if (idle < nextInvite_) return;
  // Moves on even if nothing turns out to be reachable, so the hit tests below run once per
  // interval and not once per frame.
  nextInvite_ += kInviteSeconds;
  if (idle >= kAmbientSeconds) return;
  // The things to invite take turns; only what a finger could reach now is asked, so nothing
  // wiggles under an open menu.
  const size_t n = inviters_.size();
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (nextInviter_ + k) % n;
    SceneObject& o = *inviters_[i];
    const Rect r = o.WorldRect();
    const SceneObject* hit = engine.HitTest(r.x + r.w / 2, r.y + r.h / 2);
    // A hit counts as reaching the object if it lands on nothing, on the object or something
    // inside it, or on one of its ancestors. A hit elsewhere means that something covers it.
    bool reachable = !hit;
    for (const SceneObject* a = hit; a && !reachable; a = a->parent()) reachable = a == &o;
    for (const SceneObject* a = o.parent(); a && !reachable; a = a->parent()) reachable = a == hit;
    if (!reachable) continue;
    for (MotionClip& c : o.motion->clips)
      if (c.cue == Cue::kInvite) c.clock = 0;
    // The next search starts after this one, and the remainder above brings it round even if the
    // list has become shorter.
    nextInviter_ = i + 1;
    return;
  }
}

bool Burst::SpeckAt(size_t i, const Rect& from, Speck& out) const {
  if (!Flying() || i >= size_t(std::max(count, 0)) || i >= kMaxParticles || sprites.empty())
    return false;
  const Particle& p = pool[i];
  const float t = clock;
  // Position comes straight from the age, start + velocity * t, with gravity * t * t / 2 added to
  // y, so drawing changes no state and a speck can be asked for in any order.
  const float x = from.x + from.w * p.position.x + p.velocity.x * t,
              y = from.y + from.h * p.position.y + p.velocity.y * t + gravity * t * t / 2;
  out.rect = Rect::Centered(x, y, p.size, p.size);
  out.angle = p.angle + p.spin * t;
  // Full until 70 percent of the life has passed, then fading to nothing: with 2 seconds, at 1.7
  // it is 0.3 / 0.6 = 0.5.
  out.opacity = std::min(1.0f, (seconds - t) / (0.3f * seconds));
  out.sprite = sprites[p.sprite];
  return true;
}

Pose DrawnPose(const SceneObject& o, Rect& rect) {
  Pose out;
  // Works from the object outwards, so each ancestor moves a rect that already carries the motion
  // of everything below it.
  for (const SceneObject* a = &o; a; a = a->parent()) {
    if (!a->motion || IsRest(a->motion->pose)) continue;
    const Pose& p = a->motion->pose;
    float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
    if (a != &o) {
      // A moving parent carries its children about its own centre.
      const Rect ar = a->WorldRect();
      const float ax = ar.x + ar.w / 2, ay = ar.y + ar.h / 2;
      const float t = p.rotation * kPi / 180, c = std::cos(t), s = std::sin(t);
      const float dx = cx - ax, dy = cy - ay;
      // Turns and scales the distance between the two centres: with the parent's at x 100, the
      // child's at 140 and scale 1.5, the child's goes to 160. The rect itself stays upright and
      // the turn is returned in the pose.
      cx = ax + (dx * c + dy * s) * p.scale;
      cy = ay + (-dx * s + dy * c) * p.scale;
    }
    cx += p.offset.x;
    cy += p.offset.y;
    rect = Rect::Centered(cx, cy, rect.w * p.scale, rect.h * p.scale);
    // The offset is left out because the rect already has it; a caller that added it again would
    // move the object twice.
    Compose(out, {{}, p.scale, p.rotation, p.opacity, p.shade});
  }
  return out;
}

Color Shaded(Color c, const Pose& p) {
  auto ch = [](uint8_t v, float f) {
    // A shade above 1 brightens, and the clamp stops it from wrapping round: 200 at 1.5 is 300,
    // which becomes 255.
    return uint8_t(std::clamp(std::lround(float(v) * f), 0l, 255l));
  };
  return {ch(c.r, p.shade), ch(c.g, p.shade), ch(c.b, p.shade), ch(c.a, p.opacity)};
}

}  // namespace engine
