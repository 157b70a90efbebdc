#include "effects.h"

#include <cmath>

#include "instruments.h"

namespace synth {

// A short wooden tick: a knock of two bar partials and a crack of noise, over in 60 ms.
Buffer click() {
  Noise noise(11);
  Buffer out = struck(1400.0, 0.07, {{1.0, 1.0, 0.018}, {2.3, 0.4, 0.008}}, 1.0f);
  mixInto(out, noiseHit(noise, Biquad::bandPass(3200.0, 1.2), 0.0003, 0.003, 0.02, 0.5f), 0);
  fadeOut(out, 0.015);
  return out;
}

// Something soft landing in a bowl: a short low thud for weight, the puff of what landed, and a
// short bright ring of the bowl on top, which is what a tablet's speaker actually plays. The
// ring fades away over the second after which the game stops the sound, so the stop is not heard.
Buffer boom() {
  Noise noise(22);
  Buffer out(samples(1.2));
  Buffer thud = sweep(200.0, 90.0, 0.02, 0.06, 0.4, 0.35f);
  for (float& s : thud) s = std::tanh(1.6f * s);
  mixInto(out, thud, 0);
  mixInto(out, noiseHit(noise, Biquad::bandPass(600.0, 0.8), 0.003, 0.06, 0.35, 2.2f), 0);
  mixInto(out, noiseHit(noise, Biquad::bandPass(2600.0, 1.5), 0.0005, 0.008, 0.05, 0.45f), 0);
  mixInto(out, struck(1245.0, 1.2, {{1.0, 0.3, 0.16}, {2.71, 0.15, 0.08}, {4.1, 0.06, 0.04}}, 1.0f),
          samples(0.004));
  fadeOut(out, 0.4);
  return out;
}

namespace {

// One clap: the hands meet in two or three slaps a few milliseconds apart, then the palms ring.
Buffer oneClap(Noise& noise, double centreHz, double q) {
  Buffer out(samples(0.08));
  Biquad body = Biquad::bandPass(centreHz, q);
  Biquad rumbleCut = Biquad::highPass(350.0);
  const double slaps[] = {0.0, noise.uniform(0.002, 0.005), noise.uniform(0.006, 0.011)};
  const double ring = noise.uniform(0.008, 0.016);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(i);
    double env = 0.4 * std::min(1.0, t / 0.0008) * std::exp(-t / ring);
    double amp = 1.0;
    for (double s : slaps) {
      if (t >= s) env += amp * std::exp(-(t - s) / 0.0015);
      amp *= 0.65;
    }
    out[i] = rumbleCut(body(static_cast<float>(env * noise.white())));
  }
  fadeOut(out, 0.01);
  return out;
}

}  // namespace

// A small crowd: eighteen pairs of hands, each with its own tempo, hand shape and strength,
// drifting in and out of step; they join over the first moments and drop out one by one, so the
// applause swells and thins out the way real applause does.
Buffer clapping() {
  constexpr double kLength = 3.6;
  constexpr int kClappers = 18;
  Noise noise(2024);
  Buffer out(samples(kLength));
  for (int c = 0; c < kClappers; ++c) {
    const double interval = 1.0 / noise.uniform(3.4, 5.2);
    const double centre = noise.uniform(800.0, 2600.0);
    const double q = noise.uniform(0.8, 1.8);
    const double level = noise.uniform(0.45, 1.0);
    const double stop = noise.uniform(2.2, 3.2);
    double t = noise.uniform(0.0, 0.35);
    for (; t < stop; t += interval * noise.uniform(0.88, 1.12)) {
      // One draw after the other: in a single call, compilers may order them either way.
      const auto gain = static_cast<float>(level * noise.uniform(0.7, 1.0));
      mixInto(out, oneClap(noise, centre, q), samples(t), gain);
    }
  }
  addRoom(out, 0.45f);
  fadeIn(out, 0.15);
  fadeOut(out, 0.8);
  return out;
}

// Three notes rising a major triad on a bright bar, the last one left to ring: "that's right!"
Buffer correct() {
  Buffer out(samples(0.75));
  const int keys[] = {76, 79, 84};  // E5 G5 C6
  for (int i = 0; i < 3; ++i)
    mixInto(out,
            struck(midiToHz(keys[i]), i == 2 ? 0.6 : 0.3,
                   {{1.0, 1.0, i == 2 ? 0.25 : 0.1}, {3.0, 0.25, 0.05}, {4.0, 0.12, 0.03}},
                   i == 2 ? 1.0f : 0.8f),
            samples(0.085 * i));
  fadeOut(out, 0.15);
  return out;
}

}  // namespace synth
