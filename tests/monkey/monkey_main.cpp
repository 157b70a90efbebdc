// littlehouse-monkey: a child mashing the screen for a while, checking the game's rules after
// every frame. Coverage is simulated minutes and seeds, the same on every machine.
// Exit status 0 when nothing broke; 1 with the broken rule and a replay file; 2 for bad usage.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "game/game.h"
#include "monkey.h"
#include "rules.h"

namespace {

constexpr const char* kUsage =
    "usage: monkey [--seed N] [--seeds K] [--minutes M]\n"
    "  plays K seeds from N (default 1 and 1), M simulated minutes each (default 1),\n"
    "  checking the game's rules after every frame\n";

}  // namespace

// Arguments come in pairs of option and value. Each seed is a separate run with one summary line
// on standard output, while failure details go to standard error.
int main(int argc, char** argv) {
  monkey::Options options;
  int seeds = 1;
  for (int i = 1; i < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= argc) {
      std::cerr << kUsage;
      return 2;
    }
    const std::string v = argv[i + 1];
    // stoull, stoi and stod throw invalid_argument or out_of_range, both logic_errors, and an
    // unknown option throws the same kind, so one handler covers them together.
    try {
      if (a == "--seed")
        options.seed = std::stoull(v);
      else if (a == "--seeds")
        seeds = std::stoi(v);
      else if (a == "--minutes")
        options.minutes = std::stod(v);
      else
        throw std::invalid_argument(a);
    } catch (const std::logic_error&) {
      std::cerr << kUsage;
      return 2;
    }
  }
  engine::GameData game;
  game.assetsDir = LITTLEHOUSE_ASSETS_DIR;
  game.soundsDir = LITTLEHOUSE_SOUNDS_DIR;
  game::RegisterScripts(game.registry);
  std::string error;
  // Missing game data ends with 2, since 1 is kept for a broken rule.
  if (!game.Load(&error)) {
    std::cerr << "monkey: " << error << "\n";
    return 2;
  }
  const auto rules = monkey::GameRules();
  int status = 0;
  const uint64_t first = options.seed;
  for (int k = 0; k < seeds; ++k) {
    // Run takes the options by reference, so the seed is set anew each round: --seed 10 --seeds 3
    // plays 10, 11 and 12. failureFile stays empty, so each failing seed keeps a replay under its
    // own number, such as monkey-10.play.
    options.seed = first + static_cast<uint64_t>(k);
    const monkey::Report r = monkey::Run(game, options, rules, std::cerr);
    std::printf(
        "seed %llu: %s  %.2f simulated minutes, %llu inputs, %llu frames, %llu restarts, "
        "live objects %zu after the first minute and %zu at the end, RSS %ld kB and %ld kB, "
        "scenes:",
        static_cast<unsigned long long>(options.seed), r.ok ? "ok" : "FAILED", r.simulatedMinutes,
        static_cast<unsigned long long>(r.inputs), static_cast<unsigned long long>(r.frames),
        static_cast<unsigned long long>(r.restarts), r.objectsAtFirstMinute, r.objectsAtEnd,
        r.rssKbAtFirstMinute, r.rssKbAtEnd);
    for (const std::string& s : r.scenesSeen) std::printf(" \"%s\"", s.c_str());
    std::printf("\n");
    // A failed seed does not end the loop: the remaining seeds still play, and one failure is
    // enough for exit status 1. With --seeds 0 nothing plays and the status stays 0.
    if (!r.ok) status = 1;
  }
  return status;
}
