#include "resample.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

// Windowed sinc at the rate of the higher-rate side, cut at 90 % of the lower rate's half:
// flat through everything a tablet's speaker plays, silent above where the lower rate folds.
constexpr int kZeroCrossings = 24;

double kernel(double x, int factor) {
  // x in samples of the higher rate; the sinc's zeros every `factor / 0.9` of them
  const double width = kZeroCrossings * factor;
  if (std::abs(x) >= width) return 0;
  const double cut = 0.9 / factor;
  const double t = kTwoPi / 2 * cut * x;
  const double sinc = x == 0 ? 1 : std::sin(t) / t;
  const double w = 0.42 + 0.5 * std::cos(kTwoPi / 2 * x / width) +
                   0.08 * std::cos(kTwoPi * x / width);  // Blackman
  return cut * sinc * w;
}

std::vector<double> taps(int factor) {
  const int half = kZeroCrossings * factor;
  std::vector<double> h(2 * half + 1);
  for (int i = -half; i <= half; ++i) h[i + half] = kernel(i, factor);
  return h;
}

// The sample at `i`, read across the end into the start for a loop, as silence otherwise.
float at(const Buffer& clip, std::ptrdiff_t i, bool wrap) {
  const auto n = static_cast<std::ptrdiff_t>(clip.size());
  if (wrap) return clip[static_cast<std::size_t>(((i % n) + n) % n)];
  return i >= 0 && i < n ? clip[static_cast<std::size_t>(i)] : 0.0f;
}

}  // namespace

Buffer downsample(const Buffer& clip, int factor, bool wrap) {
  if (factor <= 1 || clip.empty()) return clip;
  const std::vector<double> h = taps(factor);
  const auto half = static_cast<std::ptrdiff_t>(h.size() / 2);
  Buffer out((clip.size() + factor - 1) / factor);
  for (std::size_t j = 0; j < out.size(); ++j) {
    const auto centre = static_cast<std::ptrdiff_t>(j) * factor;
    double sum = 0;
    for (std::ptrdiff_t k = -half; k <= half; ++k) sum += h[k + half] * at(clip, centre + k, wrap);
    out[j] = static_cast<float>(sum);
  }
  return out;
}

Buffer upsample(const Buffer& clip, int factor, bool wrap) {
  if (factor <= 1 || clip.empty()) return clip;
  const std::vector<double> h = taps(factor);
  const auto half = static_cast<std::ptrdiff_t>(h.size() / 2);
  Buffer out(clip.size() * factor);
  for (std::size_t j = 0; j < out.size(); ++j) {
    // Only every `factor`-th tap meets a sample of the clip; the gain makes up for the rest.
    const auto pos = static_cast<std::ptrdiff_t>(j);
    std::ptrdiff_t k = pos - half;
    k += ((-k) % factor + factor) % factor;  // first tap on a clip sample
    double sum = 0;
    for (; k <= pos + half; k += factor) sum += h[pos - k + half] * at(clip, k / factor, wrap);
    out[j] = static_cast<float>(sum * factor);
  }
  return out;
}

double droppedBetween(const Buffer& loop, int higher, int lower) {
  const Buffer a = upsample(downsample(loop, higher, true), higher, true);
  const Buffer b = upsample(downsample(loop, lower, true), lower, true);
  double whole = 0, between = 0;
  for (std::size_t i = 0; i < std::min({loop.size(), a.size(), b.size()}); ++i) {
    whole += double{loop[i]} * loop[i];
    between += (double{a[i]} - b[i]) * (double{a[i]} - b[i]);
  }
  return 10 * std::log10(std::max(between, 1e-30) / std::max(whole, 1e-30));
}

}  // namespace synth
