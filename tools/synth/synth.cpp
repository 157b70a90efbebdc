// synth: renders the game's sound effects and room themes as Ogg Vorbis files.
//
//   synth OUTPUT_DIR [WEB_DIR]
//
// Everything is generated here from fixed seeds, so the same binary always writes the same
// files. Every effect is brought to one loudness and every theme well under it, so that a click
// or the applause always stands out over the music. WEB_DIR gets what the web build ships: the
// same effects, and the themes as a small download (see writeWebTheme).

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "effects.h"
#include "loudness.h"
#include "resample.h"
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

// The music has next to nothing above 5 kHz (some -35 dB of its energy), so a quarter of the
// rate, 11025 Hz, keeps it; at libvorbis's lowest quality that is a quarter of the desktop's
// bytes, and of the lowest qualities the lowest rate keeps the waveform best (soundcheck holds
// the copies to their originals' loudness and band share). A theme with as little again between
// 4 and 5 kHz goes at a fifth, 8820 Hz (flat to 3.4 kHz, nothing above 4.4 kHz), a sixth of the
// bytes: under kInaudibleDb of its energy, like what is above 5 kHz.
constexpr int kWebFactor = 4, kSmallerWebFactor = 5;
constexpr double kInaudibleDb = -35.0;
constexpr float kWebQuality = -0.1f;
// The browser resamples a clip to its own rate as it decodes it, and the first and last few
// milliseconds it resamples are pulled towards silence: the loop is written with this much of
// itself before and after it, and players loop between its LOOPSTART and LOOPLENGTH comments.
constexpr std::size_t kWebMargin = 1024;  // 93 ms at 11025 Hz

bool writeWebTheme(const std::filesystem::path& file, const Buffer& theme) {
  const int factor = droppedBetween(theme, kWebFactor, kSmallerWebFactor) < kInaudibleDb
                         ? kSmallerWebFactor
                         : kWebFactor;
  const Buffer loop = downsample(theme, factor, true);
  const std::size_t n = loop.size(), margin = std::min(kWebMargin, n);
  Buffer padded(loop.end() - static_cast<std::ptrdiff_t>(margin), loop.end());
  padded.insert(padded.end(), loop.begin(), loop.end());
  padded.insert(padded.end(), loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(margin));
  return writeVorbis(file, padded, {kRate / factor, kWebQuality, margin, n});
}

// The effects' web copies at a lower rate and quality where the sound allows it: what each keeps
// is what a tablet's speaker plays of it, and soundcheck holds every copy to its original.
struct Effect {
  const char* name;
  Buffer (*render)();
  int webFactor;
  float webQuality;
};

// The click's ring and the applause's noise need the whole rate (at half of it the applause comes
// out louder and brighter than soundcheck allows, and so it does under quality 0.2); the boom's
// thud and bowl ring sit under 4 kHz, the chime's three notes and their partials under 8 kHz.
constexpr Effect kEffects[] = {
    {"click", click, 1, 0.3f},
    {"boom", boom, 4, 0.3f},
    {"clapping", clapping, 1, 0.2f},
    {"correct", correct, 2, 0.3f},
};

// A copy at 1/factor of the rate has a whole number of its own samples: the clip is given the
// silence that makes its length a multiple of the factor, so both are heard equally long.
void padToFactor(Buffer& clip, int factor) {
  clip.resize((clip.size() + factor - 1) / factor * factor, 0.0f);
}

bool writeWebEffect(const std::filesystem::path& file, const Buffer& clip, const Effect& e) {
  return writeVorbis(file, downsample(clip, e.webFactor, false),
                     {kRate / e.webFactor, e.webQuality});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: synth OUTPUT_DIR [WEB_DIR]\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::filesystem::path web = argc == 3 ? argv[2] : "";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!web.empty()) std::filesystem::create_directories(web, ec);

  auto fail = [](const std::filesystem::path& file) {
    std::cerr << "synth: cannot write " << file.string() << "\n";
    return false;
  };
  auto write = [&](const std::string& name, Buffer clip, double target, const Effect* effect) {
    if (effect) padToFactor(clip, effect->webFactor);
    master(clip, target);
    const std::filesystem::path file = dir / (name + ".ogg");
    if (!writeVorbis(file, clip, {})) return fail(file);
    if (web.empty()) return true;
    const std::filesystem::path copy = web / file.filename();
    if (effect ? !writeWebEffect(copy, clip, *effect) : !writeWebTheme(copy, clip))
      return fail(copy);
    return true;
  };
  for (const Effect& e : kEffects)
    if (!write(e.name, e.render(), kEffectLoudness, &e)) return 1;
  for (const ThemeClip& t : themes())
    if (!write(t.name, render(*t.theme), kThemeLoudness, nullptr)) return 1;
  return 0;
}
