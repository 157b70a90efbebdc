/*
 * Turns the YAML of a motion or a burst into the structs that are played, and fails at the
 * offending node when something is malformed. ReadMotion and ReadBurst drive a Reader, which
 * checks keys and converts values; whatever depends on the scene (text, sprites, presets, paths)
 * comes through the callbacks in MotionReading. Object paths are not looked up here but handed to
 * `watch` with a clip's index, so that index has to be the clip's final place in `clips`. Results
 * add up in the target: each part of a list appends its clips, while a later `rest` or `doneWhile`
 * replaces an earlier one.
 */
#include "platform/motion_files.h"

#include <initializer_list>
#include <iterator>
#include <optional>
#include <string_view>

#include "platform/scene_yaml.h"

namespace engine {
namespace {

using scene_yaml::Key;

class Reader {
 public:
  explicit Reader(const MotionReading& r) : r_(r) {}

  [[noreturn]] void Fail(const YAML::Node& n, const std::string& what) const {
    r_.fail(n, what);
    throw std::logic_error(what);  // the builder's fail throws; this keeps the promise
  }
  void Keys(const YAML::Node& map, std::initializer_list<std::string_view> known,
            const char* what) const {
    // An unknown key stops the load, so a misspelled field cannot quietly leave its default in
    // place.
    if (!map.IsMap()) Fail(map, std::string("a ") + what + " is a map");
    if (const YAML::Node k = scene_yaml::UnknownKey(map, known))
      Fail(k, std::string("unknown ") + what + " key '" + k.Scalar() + "'");
  }
  float Number(const YAML::Node& n) const {
    // Read outside the try, so a failure while fetching the text keeps its own message; only a
    // failed conversion becomes "expected a number".
    const std::string s = r_.text(n);
    try {
      return scene_yaml::ReadScalar<float>(s);
    } catch (const YAML::Exception&) {
      Fail(n, "expected a number, got '" + s + "'");
    }
  }
  Vec2 Pair(const YAML::Node& n) const {
    if (!n.IsSequence() || n.size() != 2) Fail(n, "expected [a, b]");
    return {Number(n[0]), Number(n[1])};
  }

  // Fields that `n` leaves out keep the value they have in `p`: {scale: 0.92} gives no offset, no
  // turn, and opacity and shade 1. Other names, such as a key's t or ease, are passed over, so
  // callers check the names with Keys first.
  Pose ReadPose(const YAML::Node& n, Pose p = {}) const {
    // The map walked once, not once a name (yaml-cpp's look-up walks it all, slowly in the
    // browser): the first value of each name, read in this order, as look-ups would.
    static constexpr std::string_view kNames[] = {"x",        "y",       "scale",
                                                  "rotation", "opacity", "shade"};
    // Runs parallel to kNames: entry i is where the value of name i goes, so both lists must
    // change together.
    float* const into[] = {&p.offset.x, &p.offset.y, &p.scale, &p.rotation, &p.opacity, &p.shade};
    std::optional<YAML::Node> found[std::size(kNames)];
    for (const auto& kv : n)
      for (size_t i = 0; i < std::size(kNames); ++i)
        if (!found[i] && kv.first.Scalar() == kNames[i]) {
          found[i].emplace(kv.second);
          break;
        }
    for (size_t i = 0; i < std::size(kNames); ++i)
      if (found[i]) *into[i] = Number(*found[i]);
    return p;
  }

  // One of a few words, each standing for a value.
  template <class T>
  T Word(const YAML::Node& n, std::initializer_list<std::pair<const char*, T>> words,
         const char* what) const {
    const std::string s = r_.text(n);
    // Collected while searching, so that when nothing matches it holds the full list of choices
    // for the message.
    std::string all;
    for (const auto& [word, value] : words) {
      if (s == word) return value;
      all += all.empty() ? word : std::string(", ") + word;
    }
    Fail(n, std::string(what) + " is one of " + all + ", got '" + s + "'");
  }
  Ease ReadEase(const YAML::Node& n) const {
    return Word<Ease>(n,
                      {{"linear", Ease::kLinear},
                       {"out", Ease::kOut},
                       {"in", Ease::kIn},
                       {"inout", Ease::kInOut},
                       {"backout", Ease::kBackOut}},
                      "ease");
  }
  Cue ReadCue(const YAML::Node& n) const {
    return Word<Cue>(n,
                     {{"show", Cue::kShow},
                      {"reveal", Cue::kReveal},
                      {"press", Cue::kPress},
                      {"release", Cue::kRelease},
                      {"loop", Cue::kLoop},
                      {"invite", Cue::kInvite}},
                     "a clip's 'on'");
  }

  void ReadClip(const YAML::Node& n, Motion& m) const {
    Keys(n, {"on", "keys", "back", "watch", "once", "aim"}, "motion clip");
    MotionClip c;
    if (!Key(n, "on")) Fail(n, "a motion clip needs 'on'");
    c.cue = ReadCue(Key(n, "on"));
    const YAML::Node keys = Key(n, "keys");
    if (!keys || !keys.IsSequence() || keys.size() == 0)
      Fail(n, "a motion clip needs a list of 'keys'");
    for (const YAML::Node& k : keys) {
      Keys(k, {"t", "x", "y", "scale", "rotation", "opacity", "shade", "ease", "aimed"},
           "motion key");
      MotionKey key;
      key.time = Key(k, "t") ? Number(Key(k, "t")) : 0;
      // Times must strictly grow, so no segment between two keys has zero length: a key at 0.1
      // after another at 0.1 fails. A key without t counts as 0, so it fails after a first key at
      // 0 or later.
      if (!c.keys.empty() && key.time <= c.keys.back().time)
        Fail(k, "the keys' times must grow from one key to the next");
      key.pose = ReadPose(k);
      if (auto e = Key(k, "ease")) key.ease = ReadEase(e);
      if (auto a = Key(k, "aimed")) {
        // Asked for as soon as `aimed` is written, even with the value false.
        if (!Key(n, "aim")) Fail(a, "an aimed key needs its clip's 'aim'");
        key.aimed = Word<bool>(a, {{"true", true}, {"false", false}}, "'aimed'");
      }
      c.keys.push_back(key);
    }
    if (auto v = Key(n, "back")) c.back = Number(v);
    // The default is above 0, so this can only fail when the clip wrote `back` itself, and the
    // node named in the failure exists.
    if (c.back <= 0) Fail(Key(n, "back"), "'back' must be more than 0 seconds");
    if (auto v = Key(n, "once")) {
      if (c.cue != Cue::kShow) Fail(v, "only a show clip plays 'once'");
      c.once = r_.text(v);
    }
    if (auto v = Key(n, "watch")) {
      if (c.cue != Cue::kPress) Fail(v, "only a press clip has a 'watch'");
      // The clip is not in the list yet, so the current size is the index it will get. An index
      // stays right while the vector grows; a pointer to the clip would not.
      r_.watch(v, m.clips.size(), Watched::kPress);
    }
    if (auto v = Key(n, "aim")) {
      Keys(v, {"match", "in"}, "aim");
      if (!Key(v, "match") || !Key(v, "in"))
        Fail(v, "an aim names the picture to 'match' and where, 'in'");
      r_.watch(Key(v, "match"), m.clips.size(), Watched::kAimPicture);
      r_.watch(Key(v, "in"), m.clips.size(), Watched::kAimWithin);
    }
    // Comes after the `watch` calls above: pushed earlier, the clip would make their index one too
    // high.
    m.clips.push_back(std::move(c));
  }

  // A scalar is the name of a preset, which may itself be another name. Only ReadMotion takes
  // lists, so a preset that is a list fails as not being a map.
  void ReadOne(const YAML::Node& n, Motion& m, int depth) const {
    if (n.IsScalar()) {
      // Depth starts at 0, so nine names in a row are followed and a tenth fails, which ends a
      // circle of presets.
      if (depth > 8) Fail(n, "motion presets name each other in a circle");
      ReadOne(r_.preset(n), m, depth + 1);
      return;
    }
    Keys(n, {"rest", "clips", "usedAt", "doneWhile"}, "motion");
    if (auto v = Key(n, "doneWhile")) {
      m.doneWhile = r_.text(v);
      if (!r_.animatorParam(m.doneWhile))
        Fail(v, "the object's own animator has no parameter '" + m.doneWhile + "'");
    }
    // The 0 is only a filler: kUsedAt belongs to the motion, not to a clip.
    if (auto v = Key(n, "usedAt")) r_.watch(v, 0, Watched::kUsedAt);
    if (auto rest = Key(n, "rest")) {
      Keys(rest, {"x", "y", "scale", "rotation", "opacity", "shade"}, "rest pose");
      // Starts from a plain pose, not from the earlier rest: {opacity: 0} in one part followed by
      // {scale: 2} in the next leaves opacity at 1.
      m.rest = ReadPose(rest);
    }
    if (auto clips = Key(n, "clips")) {
      if (!clips.IsSequence()) Fail(clips, "'clips' must be a list");
      for (const YAML::Node& c : clips) ReadClip(c, m);
    }
  }

 private:
  const MotionReading& r_;
};

}  // namespace

void ReadMotion(const YAML::Node& n, const MotionReading& r, Motion& into) {
  Reader reader(r);
  if (n.IsSequence())
    for (const YAML::Node& part : n) reader.ReadOne(part, into, 0);
  else
    reader.ReadOne(n, into, 0);
  // Done after all parts are read, since a later part may replace the rest, which is what shows
  // until a clip plays.
  into.pose = into.rest;
}

// Options that are left out keep the values `into` came with; only `sprites` is required.
void ReadBurst(const YAML::Node& n, const MotionReading& r, Burst& into) {
  Reader reader(r);
  reader.Keys(
      n,
      {"sprites", "count", "seconds", "speed", "direction", "spread", "gravity", "size", "again"},
      "burst");
  const YAML::Node sprites = Key(n, "sprites");
  if (!sprites || !sprites.IsSequence() || sprites.size() == 0)
    reader.Fail(n, "a burst needs a list of 'sprites'");
  for (const YAML::Node& s : sprites) into.sprites.push_back(r.sprite(s));
  if (auto v = Key(n, "count")) {
    const float c = reader.Number(v);
    // Checked as a float before the cast, which drops the fraction: 30.9 becomes 30, while 0.9 and
    // 96.5 are refused. The upper bound is the fixed size of the pool.
    if (c < 1 || c > float(Burst::kMaxParticles))
      reader.Fail(v, "a burst has 1 to " + std::to_string(Burst::kMaxParticles) + " specks");
    into.count = int(c);
  }
  if (auto v = Key(n, "seconds")) into.seconds = reader.Number(v);
  if (into.seconds <= 0) reader.Fail(Key(n, "seconds"), "'seconds' must be more than 0");
  if (auto v = Key(n, "speed")) into.speed = reader.Pair(v);
  if (auto v = Key(n, "direction")) into.direction = reader.Number(v);
  if (auto v = Key(n, "spread")) into.spread = reader.Number(v);
  if (auto v = Key(n, "gravity")) into.gravity = reader.Number(v);
  if (auto v = Key(n, "size")) into.size = reader.Number(v);
  if (auto v = Key(n, "again")) into.again = reader.Number(v);
}

}  // namespace engine
