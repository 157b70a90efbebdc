/*
 * Converts times, keys and decibels into sample counts, hertz and gains, and builds waveforms,
 * envelopes, filters and buffer mixing on top of them. The buffer functions work in place and
 * leave the buffer's length as it was, so echoes or notes that run past the end are cut unless
 * wrapped. Noise, OnePole and Biquad carry state from call to call: samples must be fed in order,
 * and a filter object reused for another sound starts with the remains of the last one.
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace synth {

// Rounds to the nearest sample, so 0.0003 s (13.23) gives 13; negative times become 0 before the
// cast to an unsigned type.
std::size_t samples(double secs) {
  return static_cast<std::size_t>(std::lround(std::max(0.0, secs) * kRate));
}

double seconds(std::size_t index) {
  return static_cast<double>(index) / kRate;
}

double midiToHz(int key) {
  return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

double dbToGain(double db) {
  return std::pow(10.0, db / 20.0);
}

// The state stays nonzero, as the constructor ensures a nonzero start; from zero these shifts
// would yield zero forever.
double Noise::uniform(double lo, double hi) {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return lo + (hi - lo) * (state_ / 4294967296.0);
}

double oscillator(Wave wave, double phase, double hz) {
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * p);
    case Wave::Triangle:
      return 1.0 - 4.0 * std::abs(p - 0.5);
    case Wave::Square:
    case Wave::Saw: {
      // sin((k+1)x) = 2cos(x)sin(kx) - sin((k-1)x): one sin() and cos() for all harmonics.
      const double s1 = std::sin(kTwoPi * p), twoCos = 2.0 * std::cos(kTwoPi * p);
      const bool odd = wave == Wave::Square;
      double prev = 0.0, cur = s1, sum = 0.0;
      // The fundamental is summed even at 6 kHz or above, so a high note is not silent. A 1000 Hz
      // square adds k = 1, 3 and 5 and stops at k = 6.
      for (int k = 1; k == 1 || k * hz < 6000.0; ++k) {
        if (!odd || k % 2 == 1) sum += cur / k;
        const double next = twoCos * cur - prev;
        prev = cur;
        cur = next;
      }
      return sum * (odd ? 4.0 / std::numbers::pi * 0.8 : 0.55);
    }
  }
  return 0.0;
}

std::vector<double> Adsr::render(double gate) const {
  std::vector<double> env(samples(gate + release));
  // At least one sample, so the division below is defined and a zero attack still starts from
  // level 0.
  const std::size_t attackEnd = std::max<std::size_t>(1, samples(attack));
  const std::size_t gateEnd = samples(gate);
  const double fall = std::exp(-1.0 / (decay * kRate));
  double level = 0.0;
  double releaseStep = 0.0;
  for (std::size_t i = 0; i < env.size(); ++i) {
    if (i < gateEnd) {
      level =
          i < attackEnd ? static_cast<double>(i) / attackEnd : sustain + (level - sustain) * fall;
    } else {
      // Taken from the level actually reached, so a gate shorter than the attack releases without
      // a jump. Spread over the samples left, the steps bring the last one to zero.
      if (i == gateEnd) releaseStep = level / std::max<std::size_t>(1, env.size() - gateEnd);
      level = std::max(0.0, level - releaseStep);
    }
    env[i] = level;
  }
  return env;
}

// k_ is the share of the remaining distance to the input covered per sample: about 0.30 at 2500
// Hz.
OnePole::OnePole(double hz) : k_(1.0 - std::exp(-kTwoPi * hz / kRate)) {}

float OnePole::operator()(float x) {
  y_ += k_ * (x - y_);
  return static_cast<float>(y_);
}

namespace {
struct Warp {
  double cosW, sinW, alpha;
};
Warp prewarp(double hz, double q) {
  const double w = kTwoPi * hz / kRate;
  return {std::cos(w), std::sin(w), std::sin(w) / (2.0 * q)};
}
}  // namespace

Biquad Biquad::lowPass(double hz, double q) {
  const auto [c, s, alpha] = prewarp(hz, q);
  return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highPass(double hz, double q) {
  const auto [c, s, alpha] = prewarp(hz, q);
  return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandPass(double hz, double q) {
  const auto [c, s, alpha] = prewarp(hz, q);
  return Biquad(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highShelf(double hz, double q, double gainDb) {
  const auto [c, s, alpha] = prewarp(hz, q);
  // Half the gain in decibels, because `a` acts twice at the top of the shelf: 4 dB gives a =
  // 1.259, and a * a = 1.585 is 4 dB.
  const double a = std::pow(10.0, gainDb / 40.0), r = 2.0 * std::sqrt(a) * alpha;
  return Biquad(a * ((a + 1) + (a - 1) * c + r), -2 * a * ((a - 1) + (a + 1) * c),
                a * ((a + 1) + (a - 1) * c - r), (a + 1) - (a - 1) * c + r,
                2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - r);
}

Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}

float Biquad::operator()(float x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // The older value must be saved before the newer one overwrites it.
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return static_cast<float>(y);
}

void mixInto(Buffer& dst, const Buffer& src, std::size_t at, float gain, bool wrap) {
  if (dst.empty()) return;
  for (std::size_t i = 0; i < src.size(); ++i) {
    std::size_t j = at + i;
    if (j >= dst.size()) {
      if (!wrap) break;
      // A modulo rather than one subtraction, so a source longer than `dst` can go round several
      // times. With 100 samples, index 105 lands on 5.
      j %= dst.size();
    }
    dst[j] += gain * src[i];
  }
}

void fadeIn(Buffer& buf, double secs) {
  const std::size_t n = std::min(samples(secs), buf.size());
  for (std::size_t i = 0; i < n; ++i)
    buf[i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / n));
}

void fadeOut(Buffer& buf, double secs) {
  const std::size_t n = std::min(samples(secs), buf.size());
  for (std::size_t i = 0; i < n; ++i)
    buf[buf.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / n));
}

void scale(Buffer& buf, double gain) {
  for (float& s : buf) s = static_cast<float>(s * gain);
}

void addRoom(Buffer& buf, float wet) {
  Buffer tail(buf.size(), 0.0f);
  for (double ms : {29.7, 37.1, 41.1, 43.7}) {
    Buffer line(samples(ms / 1000.0), 0.0f);
    std::size_t pos = 0;
    float damped = 0.0f;
    for (std::size_t i = 0; i < buf.size(); ++i) {
      // Read before the slot is overwritten, so the echo is one full line old: 1310 samples for
      // 29.7 ms. The damping weights add up to 1, which keeps the feedback at no more than 0.72
      // and lets the echoes die away.
      const float echo = line[pos];
      damped = 0.6f * echo + 0.4f * damped;
      line[pos] = buf[i] + 0.72f * damped;
      pos = (pos + 1) % line.size();
      tail[i] += echo;
    }
  }
  for (std::size_t i = 0; i < buf.size(); ++i) buf[i] += wet * 0.25f * tail[i];
}

void limit(Buffer& buf, double ceilingDb) {
  const double ceiling = dbToGain(ceilingDb);
  const std::size_t ahead = samples(0.002), n = buf.size();
  // Gain each sample needs, then the least of it over the next `ahead` samples.
  std::vector<double> need(n);
  // With a ceiling of 0.5, a sample of -0.8 needs 0.625 and one of 0.3 needs 1. The 1e-9 avoids
  // dividing by zero on silence.
  for (std::size_t i = 0; i < n; ++i)
    need[i] = std::min(1.0, ceiling / std::max(1e-9, static_cast<double>(std::abs(buf[i]))));
  std::vector<double> gain(n);
  std::deque<std::size_t> window;  // indices with rising `need`: the front is the least
  // Runs backwards so that the window covers sample i and those after it. A later sample needing
  // no less gain than i also leaves the window sooner, so it can be dropped for good.
  for (std::size_t i = n + ahead; i-- > 0;) {
    if (i < n) {
      while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
      window.push_back(i);
    }
    while (!window.empty() && window.front() > i + ahead) window.pop_front();
    if (i < n) gain[i] = need[window.front()];
  }
  // Let go slowly, then average over `ahead`: each sample's gain stays below what any sample in
  // the window needs, so the ceiling holds while the gain moves smoothly.
  const double release = 1.0 - std::exp(-1.0 / (0.06 * kRate));
  double held = 1.0;
  // The gain falls at once but climbs back by a small share of the gap to 1 per sample.
  for (double& g : gain) g = held = std::min(g, held + (1.0 - held) * release);
  double sum = 0.0;
  std::vector<double> recent(ahead + 1, 1.0);
  sum = static_cast<double>(recent.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t slot = i % recent.size();
    // The slot holds the gain from 89 samples ago, so swapping it keeps the sum current without
    // adding up the window again.
    sum += gain[i] - recent[slot];
    recent[slot] = gain[i];
    buf[i] = static_cast<float>(buf[i] * std::min(1.0, sum / recent.size()));
  }
}

}  // namespace synth
