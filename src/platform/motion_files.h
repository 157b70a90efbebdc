// Motion and bursts as written in scene files (see motion.h for what they do):
//
//   motion:                       # a map, the name of a preset under 'motions:', or a list of both
//     rest: {opacity: 0}          # the pose while nothing plays (default: as placed)
//     usedAt: Path/To/Bowl        # no more invitations once a drag copy of it has touched this
//     doneWhile: rotatePainting   # no more invitations while its own animator has this true
//     clips:
//       - on: press               # show | reveal | press | release | loop | invite
//         keys: [{t: 0.06, scale: 0.92, shade: 0.8}]
//         back: 0.25              # press: seconds to spring back
//         watch: Path/To/Object   # press: whose press plays it
//         once: hand_cake         # show: only the first time in a launch
//         aim: {match: Hunt/Popup/Img, in: Hunt}  # where keys marked 'aimed: true' go: the
//                                 # object in 'in' showing the picture 'match' shows
//   burst: {sprites: [star, sparkles], count: 30, seconds: 1.4, speed: [500, 1100],
//           direction: 90, spread: 360, gravity: 1400, size: 40, again: 0}
//
// A key's fields: t (seconds), x, y (offset), scale, rotation, opacity, shade, and ease (linear,
// out, in, inout, backout) for the segment that ends at it. A field a key leaves out is at rest.
// An aimed key's x, y are from the centre of what its clip aims at.
#pragma once

#include <yaml-cpp/yaml.h>

#include <functional>
#include <string>

#include "platform/motion.h"

namespace engine {

// What the scene builder lends the reader: values with template parameters filled in, pictures
// and presets by name, a failure that names the file and line, and paths resolved later.
struct MotionReading {
  std::function<std::string(const YAML::Node&)> text;
  std::function<const Sprite*(const YAML::Node&)> sprite;
  std::function<YAML::Node(const YAML::Node& name)> preset;
  std::function<void(const YAML::Node&, const std::string&)> fail;  // throws
  std::function<bool(const std::string&)> animatorParam;            // the object's animator has it
  // Motion::Watching(clip, what) is to hold the object at this path, once every object exists.
  std::function<void(const YAML::Node& path, size_t clip, Watched what)> watch;
};

void ReadMotion(const YAML::Node& n, const MotionReading& r, Motion& into);
void ReadBurst(const YAML::Node& n, const MotionReading& r, Burst& into);

}  // namespace engine
