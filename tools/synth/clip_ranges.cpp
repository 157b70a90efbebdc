#include "clip_ranges.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace synth {
namespace {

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
// What a copy may lose: a fraction of a decibel, a point of its band share, not a sample.
constexpr double kCopyLoudness = 0.5, kCopyBand = 0.01, kCopySeconds = 0.5 / kRate;

const Range& rangeOf(std::string_view name) {
  for (const Range& r : kRanges)
    if (name.starts_with(r.prefix)) return r;
  return kRanges[std::size(kRanges) - 1];
}

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char line[300];
  std::snprintf(line, sizeof line, pattern, args...);
  return line;
}

}  // namespace

bool loops(const std::string& name) {
  return rangeOf(name).loops;
}

std::vector<std::string> judge(const std::vector<Measured>& clips) {
  std::vector<std::string> faults;
  double effects = 0;
  int effectCount = 0;
  for (const auto& [name, f] : clips) {
    const Range& r = rangeOf(name);
    if (f.loudness < r.loudnessMin || f.loudness > r.loudnessMax || f.peak > r.peakMax ||
        f.band < r.bandMin || f.seconds < r.secondsMin || f.seconds > r.secondsMax)
      faults.push_back(
          format("%s: loudness %.1f dB (%.0f..%.0f), peak %.1f dBFS (<= %.0f), "
                 "%.0f %% in 300 Hz-4 kHz (>= %.0f %%), %.2f s (%.2f..%.0f)",
                 name.c_str(), f.loudness, r.loudnessMin, r.loudnessMax, f.peak, r.peakMax,
                 100 * f.band, 100 * r.bandMin, f.seconds, r.secondsMin, r.secondsMax));
    if (r.loops && f.joinStep > f.joinLimit)
      faults.push_back(format("%s: the loop's join jumps %.4f, more than the %.4f next to it",
                              name.c_str(), f.joinStep, f.joinLimit));
    if (!r.loops) effects += f.loudness, ++effectCount;
  }
  if (effectCount == 0) return faults;
  effects /= effectCount;
  for (const auto& [name, f] : clips) {
    const double under = effects - f.loudness;
    if (rangeOf(name).loops && (under < kThemeUnderMin || under > kThemeUnderMax))
      faults.push_back(format("%s: %.1f dB under the effects (%.1f dB), not %.0f..%.0f",
                              name.c_str(), under, effects, kThemeUnderMin, kThemeUnderMax));
  }
  return faults;
}

std::vector<std::string> judgeCopies(const std::map<std::string, Figures>& originals,
                                     const std::map<std::string, Figures>& copies) {
  std::vector<std::string> faults;
  for (const auto& [name, o] : originals) {
    const auto found = copies.find(name);
    if (found == copies.end()) {
      faults.push_back(name + ": no copy");
      continue;
    }
    const Figures& c = found->second;
    if (std::abs(c.loudness - o.loudness) > kCopyLoudness ||
        std::abs(c.band - o.band) > kCopyBand || std::abs(c.seconds - o.seconds) > kCopySeconds)
      faults.push_back(format(
          "%s: the copy's loudness %.2f dB, %.1f %% in 300 Hz-4 kHz, %.5f s; "
          "the original's %.2f dB, %.1f %%, %.5f s",
          name.c_str(), c.loudness, 100 * c.band, c.seconds, o.loudness, 100 * o.band, o.seconds));
  }
  for (const auto& entry : copies)
    if (!originals.contains(entry.first)) faults.push_back(entry.first + ": a copy of no clip");
  return faults;
}

}  // namespace synth
