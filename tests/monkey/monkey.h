// A child mashing the screen: random taps, presses, drags and second fingers through every
// scene, for a given number of simulated minutes, checking after every frame what must always
// hold. Every input is one scripted-play command, so a failure prints a file that replays it.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/game_data.h"
#include "platform/headless/headless.h"

namespace monkey {

struct Options {
  uint64_t seed = 1;
  double minutes = 1;
  std::string failureFile;  // where the replay goes on a failure
};

struct Report {
  bool ok = true;
  std::string failure;  // the broken rule, with frame and seed
  uint64_t frames = 0;
  uint64_t inputs = 0;
  uint64_t restarts = 0;  // the child found Exit: a new process, as on a phone
  double simulatedMinutes = 0;
  size_t objectsAtFirstMinute = 0, objectsAtEnd = 0;
  long rssKbAtFirstMinute = 0, rssKbAtEnd = 0;  // resident memory of this process
  std::vector<std::string> scenesSeen;
};

// A rule checked after every frame; returns an empty string when it holds.
using Invariant = std::function<std::string(engine::Engine&, engine::HeadlessRuntime&)>;

Report Run(engine::GameData& game, const Options& options, const std::vector<Invariant>& rules,
           std::ostream& log);

}  // namespace monkey
