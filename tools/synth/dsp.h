// The building blocks every sound is made of: sample buffers, a reproducible noise source,
// oscillators, envelopes, filters and mixing. Mono, 44100 Hz, floats in -1..1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<float>;

std::size_t samples(double seconds);
double seconds(std::size_t index);
double midiToHz(int key);
double dbToGain(double db);

// Tiny xorshift generator: unlike the std distributions its output is the same on every
// platform, which keeps the rendered files reproducible.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 1) {}
  double uniform(double lo, double hi);
  float white() { return static_cast<float>(uniform(-1.0, 1.0)); }

 private:
  std::uint32_t state_;
};

enum class Wave { Sine, Triangle, Square, Saw };

// `phase` in cycles. Square and saw are summed from harmonics below 6 kHz: no aliasing, and soft
// enough for small ears.
double oscillator(Wave wave, double phase, double hz);

// Linear attack, exponential decay towards the sustain level (time constant `decay`), linear
// release to silence so that no note ends in a click.
struct Adsr {
  double attack, decay, sustain, release;
  std::vector<double> render(double gate) const;  // levels for `gate` s held, then the release
};

class OnePole {
 public:
  explicit OnePole(double hz);
  float operator()(float x);

 private:
  double k_;
  double y_ = 0.0;
};

// Second-order filter with the usual "audio EQ cookbook" coefficients.
class Biquad {
 public:
  static Biquad lowPass(double hz, double q = 0.7071);
  static Biquad highPass(double hz, double q = 0.7071);
  static Biquad bandPass(double hz, double q);  // unity gain at the centre
  static Biquad highShelf(double hz, double q, double gainDb);
  float operator()(float x);

 private:
  Biquad(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Adds `src` into `dst` from sample `at`. With `wrap`, what runs past the end goes on at the
// start: that is what makes the themes loop without a seam.
void mixInto(Buffer& dst, const Buffer& src, std::size_t at, float gain = 1.0f, bool wrap = false);
void fadeIn(Buffer& buf, double secs);  // raised cosine: smoother than linear
void fadeOut(Buffer& buf, double secs);
void scale(Buffer& buf, double gain);
template <typename Filter>
void filter(Buffer& buf, Filter f) {
  for (float& s : buf) s = f(s);
}

// A few damped feedback echoes: dry bursts sound as if in a small room, not inside the speaker.
void addRoom(Buffer& buf, float wet);

// Brings the level down where it would pass `ceilingDb` (looking 2 ms ahead, letting go over
// 60 ms), so a loud transient is tamed without distorting it.
void limit(Buffer& buf, double ceilingDb);

}  // namespace synth
