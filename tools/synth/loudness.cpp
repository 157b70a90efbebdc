#include "loudness.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

double toDb(double meanSquare) {
  return meanSquare > 1e-12 ? 10.0 * std::log10(meanSquare) : -99.0;
}

Buffer kWeighted(const Buffer& clip) {
  Buffer out = clip;
  filter(out, Biquad::highShelf(1681.97, 0.7072, 4.0));
  filter(out, Biquad::highPass(38.14, 0.5003));
  return out;
}

// Energy of the two halves of the band-pass filter, run twice each for steeper edges.
double bandEnergy(const Buffer& clip) {
  Buffer b = clip;
  for (int pass = 0; pass < 2; ++pass) {
    filter(b, Biquad::highPass(300.0));
    filter(b, Biquad::lowPass(4000.0));
  }
  double e = 0;
  for (float s : b) e += double{s} * s;
  return e;
}

}  // namespace

double loudness(const Buffer& clip) {
  const Buffer k = kWeighted(clip);
  const std::size_t block = samples(0.1), hop = samples(0.01);
  std::vector<double> blocks;
  for (std::size_t start = 0; start == 0 || start + block <= k.size(); start += hop) {
    double sum = 0;
    for (std::size_t i = start; i < std::min(k.size(), start + block); ++i)
      sum += double{k[i]} * k[i];
    blocks.push_back(sum / block);  // a clip shorter than a block counts as padded with silence
  }
  const double loudest = *std::max_element(blocks.begin(), blocks.end());
  double sum = 0;
  int active = 0;
  for (double b : blocks)
    if (b >= loudest * 0.01) sum += b, ++active;
  return toDb(sum / std::max(1, active)) - 0.691;
}

Figures measure(const Buffer& clip) {
  Figures f;
  if (clip.empty()) return f;
  f.seconds = seconds(clip.size());
  f.loudness = loudness(clip);
  double peak = 0, total = 0;
  for (float s : clip) {
    peak = std::max(peak, double{std::abs(s)});
    total += double{s} * s;
  }
  f.peak = 20.0 * std::log10(std::max(peak, 1e-9));
  f.band = total > 0 ? bandEnergy(clip) / total : 0;
  measureJoin(clip, kRate, &f);
  return f;
}

void measureJoin(const Buffer& clip, int rate, Figures* f) {
  if (clip.empty()) return;
  // A seamless join moves no more than the samples next to it do; a click jumps far more.
  const auto near = std::min(static_cast<std::size_t>(std::lround(0.005 * rate)), clip.size() / 2);
  double step = 0;
  for (std::size_t i = 1; i < near; ++i)
    step = std::max({step, double{std::abs(clip[i] - clip[i - 1])},
                     double{std::abs(clip[clip.size() - i] - clip[clip.size() - i - 1])}});
  f->joinStep = std::abs(clip.front() - clip.back());
  f->joinLimit = 2.0 * step + 1e-4;
}

}  // namespace synth
