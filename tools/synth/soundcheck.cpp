// soundcheck: decodes the shipped clips and checks them against the ranges a sound designer
// would deliver; prints one row per clip, and a line naming each clip out of range.
//
//   soundcheck SOUNDS_DIR

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "loudness.h"

namespace {

using synth::Buffer;
using synth::Figures;

struct Range {
  std::string_view prefix;  // the first row whose prefix the clip's name starts with applies
  double loudnessMin, loudnessMax;
  double peakMax;
  double bandMin;
  double secondsMin, secondsMax;
  bool loops;
};

// Effects at one loudness; themes 8 to 10 dB under them (checked against the effects' mean
// too); real energy where a tablet's speaker plays; no clipping. The click may ring out over a
// scene change, so it must be short; the boom rings until the game stops it after 1 s.
constexpr Range kRanges[] = {
    {"theme_", -27.0, -23.0, -1.0, 0.4, 45.0, 65.0, true},
    {"click", -18.0, -14.0, -1.0, 0.4, 0.02, 0.15, false},
    {"boom", -18.0, -14.0, -1.0, 0.4, 1.0, 1.5, false},
    {"", -18.0, -14.0, -1.0, 0.4, 0.2, 4.0, false},
};
constexpr double kThemeUnderMin = 8.0, kThemeUnderMax = 10.0;

bool decode(const std::filesystem::path& file, Buffer* out) {
  OggVorbis_File vf;
  if (ov_fopen(file.string().c_str(), &vf) != 0) return false;
  const int channels = ov_info(&vf, -1)->channels;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return false;
    }
    if (n == 0) break;
    for (long i = 0; i < n; ++i) {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += pcm[c][i];
      out->push_back(sum / static_cast<float>(channels));
    }
  }
  ov_clear(&vf);
  return true;
}

const Range& rangeOf(std::string_view name) {
  for (const Range& r : kRanges)
    if (name.starts_with(r.prefix)) return r;
  return kRanges[std::size(kRanges) - 1];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundcheck SOUNDS_DIR\n");
    return 2;
  }
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec))
    if (entry.path().extension() == ".ogg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (ec || files.empty()) {
    std::fprintf(stderr, "soundcheck: no .ogg clips in %s\n", argv[1]);
    return 1;
  }

  std::vector<std::string> faults;
  std::vector<std::pair<std::string, Figures>> rows;
  std::printf("%-20s %9s %8s %9s %8s %6s\n", "clip", "loudness", "peak", "300-4k", "length",
              "join");
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    Buffer clip;
    if (!decode(file, &clip) || clip.empty()) {
      faults.push_back(name + ": cannot be decoded");
      continue;
    }
    const Figures f = synth::measure(clip);
    const Range& r = rangeOf(name);
    const bool seamless = !r.loops || f.joinStep <= f.joinLimit;
    std::printf("%-20s %5.1f dB %5.1f dB %7.0f %% %6.2f s %6s\n", name.c_str(), f.loudness, f.peak,
                100 * f.band, f.seconds, r.loops ? (seamless ? "clean" : "CLICK") : "-");
    char figures[200];
    std::snprintf(figures, sizeof figures,
                  ": loudness %.1f dB (%.0f..%.0f), peak %.1f dBFS (<= %.0f), %.0f %% in "
                  "300 Hz-4 kHz (>= %.0f %%), %.2f s (%.2f..%.0f)",
                  f.loudness, r.loudnessMin, r.loudnessMax, f.peak, r.peakMax, 100 * f.band,
                  100 * r.bandMin, f.seconds, r.secondsMin, r.secondsMax);
    if (f.loudness < r.loudnessMin || f.loudness > r.loudnessMax || f.peak > r.peakMax ||
        f.band < r.bandMin || f.seconds < r.secondsMin || f.seconds > r.secondsMax)
      faults.push_back(name + figures);
    if (!seamless)
      faults.push_back(name + ": the loop's join jumps " + std::to_string(f.joinStep) +
                       ", more than the " + std::to_string(f.joinLimit) + " next to it");
    rows.emplace_back(name, f);
  }

  double effects = 0;
  int effectCount = 0;
  for (const auto& [name, f] : rows)
    if (!rangeOf(name).loops) effects += f.loudness, ++effectCount;
  if (effectCount > 0) {
    effects /= effectCount;
    for (const auto& [name, f] : rows) {
      if (!rangeOf(name).loops) continue;
      const double under = effects - f.loudness;
      if (under < kThemeUnderMin || under > kThemeUnderMax)
        faults.push_back(name + ": " + std::to_string(under) + " dB under the effects (" +
                         std::to_string(effects) + " dB), not 8..10");
    }
  }
  for (const std::string& fault : faults) std::fprintf(stderr, "soundcheck: %s\n", fault.c_str());
  return faults.empty() ? 0 : 1;
}
