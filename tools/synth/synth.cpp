// synth: renders the game's sound effects and room themes as Ogg Vorbis files.
//
//   synth OUTPUT_DIR
//
// Everything is generated here from fixed seeds, so the same binary always writes the same
// files. Every effect is brought to one loudness and every theme well under it, so that a click
// or the applause always stands out over the music.

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "effects.h"
#include "loudness.h"
#include "themes.h"
#include "vorbis_file.h"

namespace {

using namespace synth;

constexpr double kEffectLoudness = -16.0;
constexpr double kThemeLoudness = kEffectLoudness - 9.0;
// Below full scale with room for what the encoder adds to the peaks.
constexpr double kCeilingDb = -2.0;

// Scales to the loudness, tames the peaks over the ceiling, and again, since taming a peak makes
// the clip a little quieter.
void master(Buffer& clip, double target) {
  for (int pass = 0; pass < 4; ++pass) {
    scale(clip, dbToGain(target - loudness(clip)));
    limit(clip, kCeilingDb);
  }
}

struct Effect {
  const char* name;
  Buffer (*render)();
};

constexpr Effect kEffects[] = {
    {"click", click},
    {"boom", boom},
    {"clapping", clapping},
    {"correct", correct},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: synth OUTPUT_DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  auto write = [&](const std::string& name, Buffer clip, double target) {
    master(clip, target);
    const std::filesystem::path file = dir / (name + ".ogg");
    if (writeVorbis(file, clip)) return true;
    std::cerr << "synth: cannot write " << file.string() << "\n";
    return false;
  };
  for (const Effect& e : kEffects)
    if (!write(e.name, e.render(), kEffectLoudness)) return 1;
  for (const ThemeClip& t : themes())
    if (!write(t.name, render(*t.theme), kThemeLoudness)) return 1;
  return 0;
}
