#include "instruments.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

Buffer tone(Wave wave, double hz, double gate, const Adsr& env, float velocity) {
  const std::vector<double> level = env.render(gate);
  Buffer out(level.size());
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(velocity * level[i] * oscillator(wave, hz * seconds(i), hz));
  return out;
}

}  // namespace

Buffer struck(double hz, double length, std::initializer_list<Partial> partials, float velocity) {
  Buffer out(samples(length));
  for (const Partial& p : partials) {
    if (p.ratio * hz >= kRate * 0.45) continue;  // above what the file can hold
    // A damped rotating phasor: no sin() or exp() per sample.
    const double w = kTwoPi * p.ratio * hz / kRate;
    const double damp = std::exp(-1.0 / (p.decay * kRate));
    const double stepRe = damp * std::cos(w), stepIm = damp * std::sin(w);
    double re = p.amp, im = 0.0;
    for (float& s : out) {
      s += static_cast<float>(velocity * im);
      const double nextRe = re * stepRe - im * stepIm;
      im = re * stepIm + im * stepRe;
      re = nextRe;
    }
  }
  const std::size_t attack = samples(0.002);  // softens the strike
  for (std::size_t i = 0; i < std::min(attack, out.size()); ++i)
    out[i] *= static_cast<float>(i) / attack;
  fadeOut(out, 0.03);
  return out;
}

Buffer sweep(double fromHz, double toHz, double pitchDecay, double ampDecay, double length,
             float velocity) {
  Buffer out(samples(length));
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(i);
    const double hz = toHz + (fromHz - toHz) * std::exp(-t / pitchDecay);
    phase += hz / kRate;
    out[i] = static_cast<float>(velocity * std::min(1.0, t / 0.002) * std::exp(-t / ampDecay) *
                                std::sin(kTwoPi * phase));
  }
  fadeOut(out, 0.02);
  return out;
}

Buffer noiseHit(Noise& noise, Biquad filter, double attack, double decay, double length,
                float velocity) {
  Buffer out(samples(length));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(i);
    const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
    out[i] = velocity * filter(static_cast<float>(env * noise.white()));
  }
  fadeOut(out, 0.01);
  return out;
}

Buffer bell(double hz, double, float velocity) {
  return struck(hz, 1.2, {{1.0, 1.0, 0.35}, {2.0, 0.45, 0.2}, {3.0, 0.22, 0.14}, {4.2, 0.12, 0.08}},
                velocity);
}

// Wooden bar: a round fundamental with a short knock at the fourth harmonic.
Buffer marimba(double hz, double, float velocity) {
  return struck(hz, 0.9, {{1.0, 1.0, 0.28}, {4.0, 0.3, 0.04}, {9.8, 0.06, 0.015}}, velocity);
}

Buffer musicBox(double hz, double, float velocity) {
  return struck(hz, 1.6, {{1.0, 1.0, 0.7}, {2.0, 0.2, 0.3}, {5.04, 0.07, 0.08}}, velocity);
}

Buffer glockenspiel(double hz, double, float velocity) {
  return struck(hz, 1.4, {{1.0, 1.0, 0.5}, {2.76, 0.35, 0.2}, {5.4, 0.12, 0.06}}, velocity);
}

// Plucked soft square with a low-pass that follows the note's pitch.
Buffer softSquare(double hz, double gate, float velocity) {
  Buffer out = tone(Wave::Square, hz, gate, {0.004, 0.12, 0.25, 0.06}, velocity);
  filter(out, OnePole(std::min(3.0 * hz, 4000.0)));
  return out;
}

// Two-operator FM: a burst of modulation gives an electric piano's bite, then it mellows.
Buffer electricPiano(double hz, double gate, float velocity) {
  const std::vector<double> level = Adsr{0.003, 0.9, 0.3, 0.25}.render(gate);
  const double indexFall = std::exp(-1.0 / (0.25 * kRate));
  double brightness = 1.3;
  Buffer out(level.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double phase = kTwoPi * hz * seconds(i);
    const double mod = (0.35 + brightness) * std::sin(phase);
    out[i] = static_cast<float>(velocity * level[i] * std::sin(phase + mod));
    brightness *= indexFall;
  }
  return out;
}

// A sine with a little second harmonic, a slow vibrato that sets in late, and a breath of noise.
Buffer flute(double hz, double gate, float velocity) {
  const std::vector<double> level = Adsr{0.06, 0.3, 0.8, 0.12}.render(gate);
  Noise breath(static_cast<std::uint32_t>(hz * 100));
  Biquad airy = Biquad::bandPass(hz * 2, 2.0);
  Buffer out(level.size());
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(i);
    const double vibrato = 1.0 + 0.004 * std::min(1.0, t / 0.4) * std::sin(kTwoPi * 5.0 * t);
    phase += hz * vibrato / kRate;
    const double s = std::sin(kTwoPi * phase) + 0.25 * std::sin(2 * kTwoPi * phase) +
                     0.1 * std::sin(3 * kTwoPi * phase);
    out[i] = static_cast<float>(velocity * level[i] * (0.8 * s + 0.3 * airy(breath.white())));
  }
  return out;
}

// Karplus-Strong string: a burst of noise circulating in a delay line that softens each pass.
Buffer pluck(double hz, double gate, float velocity) {
  Noise noise(static_cast<std::uint32_t>(hz * 10 + 7));
  Buffer line(std::max<std::size_t>(2, static_cast<std::size_t>(kRate / hz)));
  OnePole soft(2500.0);
  for (float& s : line) s = soft(noise.white());
  Buffer out(samples(std::max(gate, 0.5) + 0.3));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t j = i % line.size(), k = (i + 1) % line.size();
    out[i] = velocity * line[j];
    line[j] = 0.497f * (line[j] + line[k]);
  }
  fadeOut(out, 0.3);
  return out;
}

Buffer harp(double hz, double gate, float velocity) {
  Buffer out = tone(Wave::Triangle, hz, gate, {0.008, 0.4, 0.0, 0.4}, velocity);
  filter(out, OnePole(2500.0));
  return out;
}

// Two slightly detuned saws under a low-pass, swelling slowly: a warm bed.
Buffer pad(double hz, double gate, float velocity) {
  const Adsr env{0.35, 1.0, 0.8, 0.5};
  Buffer out = tone(Wave::Saw, hz * 1.003, gate, env, velocity * 0.5f);
  mixInto(out, tone(Wave::Saw, hz * 0.997, gate, env, velocity * 0.5f), 0);
  filter(out, Biquad::lowPass(1400.0));
  return out;
}

Buffer triangleBass(double hz, double gate, float velocity) {
  return tone(Wave::Triangle, hz, gate, {0.005, 0.25, 0.5, 0.06}, velocity);
}

// A saw through a closing filter: round, but with enough upper harmonics to be heard on a
// small speaker that cannot play the fundamental.
Buffer roundBass(double hz, double gate, float velocity) {
  Buffer out = tone(Wave::Saw, hz, gate, {0.01, 0.3, 0.6, 0.1}, velocity);
  filter(out, Biquad::lowPass(std::min(6.0 * hz, 900.0)));
  return out;
}

Buffer kick(Noise&, float velocity) {
  Buffer out = sweep(160.0, 55.0, 0.03, 0.1, 0.35, velocity);
  for (float& s : out) s = std::tanh(1.5f * s);  // harmonics, so small speakers carry the beat
  return out;
}

Buffer shaker(Noise& noise, float velocity) {
  return noiseHit(noise, Biquad::bandPass(5000.0, 1.2), 0.006, 0.025, 0.12, velocity);
}

Buffer brush(Noise& noise, float velocity) {
  return noiseHit(noise, Biquad::bandPass(3000.0, 0.6), 0.025, 0.07, 0.3, velocity);
}

Buffer woodblock(Noise& noise, float velocity) {
  Buffer out = struck(880.0, 0.12, {{1.0, 1.0, 0.025}, {2.7, 0.3, 0.01}}, velocity);
  mixInto(out, noiseHit(noise, Biquad::bandPass(2500.0, 2.0), 0.0005, 0.004, 0.03, velocity), 0,
          0.5f);
  return out;
}

// A finger snap: a sharp crack with a hollow body.
Buffer snap(Noise& noise, float velocity) {
  Buffer out = noiseHit(noise, Biquad::bandPass(2200.0, 1.5), 0.0005, 0.012, 0.08, velocity);
  mixInto(out, struck(1100.0, 0.06, {{1.0, 0.4, 0.012}}, velocity), 0);
  return out;
}

}  // namespace synth
