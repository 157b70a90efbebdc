// synth: renders the game's sound effects and room themes as WAV files.
//
//   synth OUTPUT_DIR
//
// Everything is generated from scratch with fixed noise seeds, so the same
// binary always produces the same files. Output: 16-bit PCM, mono, 44100 Hz.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<float>;

std::size_t samples(double seconds) {
  return static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * kRate));
}

double seconds(std::size_t index) {
  return static_cast<double>(index) / kRate;
}

double midiToHz(int key) {
  return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// ---------------------------------------------------------------------------
// Building blocks
// ---------------------------------------------------------------------------

// Tiny xorshift generator: unlike std distributions its output is identical
// on every platform, which keeps the rendered files reproducible.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 1) {}

  double uniform(double lo, double hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return lo + (hi - lo) * (state_ / 4294967296.0);
  }

  float white() { return static_cast<float>(uniform(-1.0, 1.0)); }

 private:
  std::uint32_t state_;
};

enum class Wave { Sine, Triangle, Square };

// `phase` is in cycles. The square is built from odd harmonics below 6 kHz:
// band-limiting avoids aliasing and keeps it soft enough for small ears.
double oscillator(Wave wave, double phase, double hz) {
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * p);
    case Wave::Triangle:
      return 1.0 - 4.0 * std::abs(p - 0.5);
    case Wave::Square: {
      // sin((k+2)x) = 2cos(2x)sin(kx) - sin((k-2)x): one sin() for all harmonics.
      const double s1 = std::sin(kTwoPi * p);
      const double twoCos2x = 2.0 * (1.0 - 2.0 * s1 * s1);
      double prev = -s1, cur = s1, sum = 0.0;
      for (int k = 1; k == 1 || k * hz < 6000.0; k += 2) {
        sum += cur / k;
        const double next = twoCos2x * cur - prev;
        prev = cur;
        cur = next;
      }
      return sum * (4.0 / std::numbers::pi) * 0.8;
    }
  }
  return 0.0;
}

// Attack is linear, decay falls exponentially towards the sustain level
// (time constant `decay`), release ramps linearly to silence so notes never
// end with a click.
struct Adsr {
  double attack;
  double decay;
  double sustain;
  double release;

  // Per-sample levels for a note held `gate` seconds, followed by its release.
  std::vector<double> render(double gate) const {
    std::vector<double> env(samples(gate + release));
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
        if (i == gateEnd) releaseStep = level / std::max<std::size_t>(1, env.size() - gateEnd);
        level = std::max(0.0, level - releaseStep);
      }
      env[i] = level;
    }
    return env;
  }
};

// Gentle low-pass for smoothing oscillators and noise.
class OnePole {
 public:
  explicit OnePole(double hz) : k_(1.0 - std::exp(-kTwoPi * hz / kRate)) {}
  float operator()(float x) {
    y_ += k_ * (x - y_);
    return static_cast<float>(y_);
  }

 private:
  double k_;
  double y_ = 0.0;
};

// Standard second-order filter ("audio EQ cookbook" coefficients).
class Biquad {
 public:
  static Biquad lowPass(double hz, double q = 0.7071) {
    const auto [c, alpha] = prewarp(hz, q);
    return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
  }
  static Biquad highPass(double hz, double q = 0.7071) {
    const auto [c, alpha] = prewarp(hz, q);
    return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
  }
  // Unity gain at the centre frequency.
  static Biquad bandPass(double hz, double q) {
    const auto [c, alpha] = prewarp(hz, q);
    return Biquad(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
  }

  float operator()(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
  }

 private:
  struct Warp {
    double cosW, alpha;
  };
  static Warp prewarp(double hz, double q) {
    const double w = kTwoPi * hz / kRate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
  }
  Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
      : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}

  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Adds `src` into `dst` from sample `at`. With `wrap`, whatever runs past the
// end continues at the start, which is what makes the themes loop seamlessly.
void mixInto(Buffer& dst, const Buffer& src, std::size_t at, float gain = 1.0f, bool wrap = false) {
  if (dst.empty()) return;
  for (std::size_t i = 0; i < src.size(); ++i) {
    std::size_t j = at + i;
    if (j >= dst.size()) {
      if (!wrap) break;
      j %= dst.size();
    }
    dst[j] += gain * src[i];
  }
}

// Raised-cosine fades sound smoother than linear ones.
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

// Scales so the loudest sample sits at `peakDb` dBFS: levels stay consistent
// across sounds and nothing ever clips.
void normalize(Buffer& buf, double peakDb) {
  float peak = 0.0f;
  for (float s : buf) peak = std::max(peak, std::abs(s));
  if (peak <= 0.0f) return;
  const float gain = static_cast<float>(std::pow(10.0, peakDb / 20.0)) / peak;
  for (float& s : buf) s *= gain;
}

// A few damped feedback echoes, so dry noise bursts sound like they happen in
// a room rather than inside the speaker.
void addRoom(Buffer& buf, float wet) {
  Buffer tail(buf.size(), 0.0f);
  for (double ms : {29.7, 37.1, 41.1, 43.7}) {
    Buffer line(samples(ms / 1000.0), 0.0f);
    std::size_t pos = 0;
    float damped = 0.0f;
    for (std::size_t i = 0; i < buf.size(); ++i) {
      const float echo = line[pos];
      damped = 0.6f * echo + 0.4f * damped;
      line[pos] = buf[i] + 0.72f * damped;
      pos = (pos + 1) % line.size();
      tail[i] += echo;
    }
  }
  for (std::size_t i = 0; i < buf.size(); ++i) buf[i] += wet * 0.25f * tail[i];
}

// ---------------------------------------------------------------------------
// Instruments: each renders one note of `gate` seconds, plus its release tail.
// ---------------------------------------------------------------------------

using Instrument = std::function<Buffer(double hz, double gate, float velocity)>;

Buffer tone(Wave wave, double hz, double gate, const Adsr& env, float velocity) {
  const std::vector<double> level = env.render(gate);
  Buffer out(level.size());
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(velocity * level[i] * oscillator(wave, hz * seconds(i), hz));
  return out;
}

struct Partial {
  double ratio;  // multiple of the fundamental
  double amp;
  double decay;  // exponential time constant in seconds
};

// Struck sounds (bells, bars, tines) are sums of decaying sine partials; the
// higher ones die first, which is what makes them sound struck. Each partial
// is a damped rotating phasor, which avoids a sin() and exp() per sample.
Buffer struck(double hz, double length, std::initializer_list<Partial> partials, float velocity) {
  Buffer out(samples(length));
  for (const Partial& p : partials) {
    if (p.ratio * hz >= kRate * 0.45) continue;  // above what the file can hold
    const double w = kTwoPi * p.ratio * hz / kRate;
    const double damp = std::exp(-1.0 / (p.decay * kRate));
    const double stepRe = damp * std::cos(w), stepIm = damp * std::sin(w);
    double re = p.amp, im = 0.0;  // im carries amp * e^(-t/decay) * sin(w t)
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

Buffer bell(double hz, double decay, double length, float velocity = 1.0f) {
  return struck(hz, length,
                {{1.0, 1.0, decay},
                 {2.0, 0.45, decay * 0.6},
                 {3.0, 0.22, decay * 0.4},
                 {4.2, 0.12, decay * 0.25}},
                velocity);
}

// Wooden bar: round fundamental with a short knock at the fourth harmonic.
Buffer marimba(double hz, double /*gate*/, float velocity) {
  return struck(hz, 0.9, {{1.0, 1.0, 0.28}, {4.0, 0.25, 0.04}, {9.8, 0.06, 0.015}}, velocity);
}

Buffer musicBox(double hz, double /*gate*/, float velocity) {
  return struck(hz, 1.6, {{1.0, 1.0, 0.7}, {2.0, 0.2, 0.3}, {5.04, 0.07, 0.08}}, velocity);
}

// Plucked soft square with a low-pass that closes as the note decays.
Buffer softSquare(double hz, double gate, float velocity) {
  Buffer out = tone(Wave::Square, hz, gate, {0.004, 0.12, 0.25, 0.06}, velocity);
  OnePole smooth(std::min(3.0 * hz, 4000.0));
  for (float& s : out) s = smooth(s);
  return out;
}

// Two-operator FM: a brief burst of modulation gives the bell-like bite of an
// electric piano, then it mellows into a plain sine.
Buffer electricPiano(double hz, double gate, float velocity) {
  const std::vector<double> level = Adsr{0.003, 0.9, 0.3, 0.25}.render(gate);
  const double indexFall = std::exp(-1.0 / (0.25 * kRate));
  double brightness = 1.3;
  Buffer out(level.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double phase = kTwoPi * hz * seconds(i);
    const double mod = (0.25 + brightness) * std::sin(phase);
    out[i] = static_cast<float>(velocity * level[i] * std::sin(phase + mod));
    brightness *= indexFall;
  }
  return out;
}

Buffer triangleBass(double hz, double gate, float velocity) {
  return tone(Wave::Triangle, hz, gate, {0.005, 0.25, 0.5, 0.06}, velocity);
}

Buffer sineBass(double hz, double gate, float velocity) {
  return tone(Wave::Sine, hz, gate, {0.02, 0.6, 0.6, 0.3}, velocity);
}

Buffer harp(double hz, double gate, float velocity) {
  Buffer out = tone(Wave::Triangle, hz, gate, {0.008, 0.4, 0.0, 0.4}, velocity);
  OnePole smooth(2500.0);
  for (float& s : out) s = smooth(s);
  return out;
}

// Two slightly detuned triangles with a slow swell: a warm background bed.
Buffer pad(double hz, double gate, float velocity) {
  const Adsr env{0.35, 1.0, 0.8, 0.5};
  Buffer out = tone(Wave::Triangle, hz * 1.003, gate, env, velocity * 0.5f);
  mixInto(out, tone(Wave::Triangle, hz * 0.997, gate, env, velocity * 0.5f), 0);
  OnePole smooth(1800.0);
  for (float& s : out) s = smooth(s);
  return out;
}

// ---------------------------------------------------------------------------
// Percussion: each hit is rendered fresh so noise hits never repeat exactly.
// ---------------------------------------------------------------------------

using Drum = std::function<Buffer(Noise&, float velocity)>;

// Sine whose pitch drops fast: the thump of a soft kick drum.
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

Buffer kick(Noise&, float velocity) {
  return sweep(150.0, 50.0, 0.03, 0.11, 0.4, velocity);
}

// Filtered noise with a given envelope; the basis of shakers and brushes.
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

Buffer shaker(Noise& noise, float velocity) {
  return noiseHit(noise, Biquad::highPass(6000.0), 0.006, 0.025, 0.12, velocity);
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

// ---------------------------------------------------------------------------
// Sequencer for the looping themes
// ---------------------------------------------------------------------------

constexpr int kRest = -1;

struct Note {
  int key;       // MIDI note number, or kRest
  double beats;  // length
  float velocity = 1.0f;
};

// A loop of a whole number of beats. Anything that rings past the end wraps
// around to the start, so the loop point is inaudible.
class Song {
 public:
  Song(double bpm, int beats, std::uint32_t seed)
      : bpm_(bpm), beats_(beats), noise_(seed), mix_(samples(beats * 60.0 / bpm)) {}

  // Notes played one after another from `startBeat`; each sounds for
  // `legato` of its written length (below 1 for detached, bouncy notes).
  void melody(std::span<const Note> notes, const Instrument& inst, float gain, double legato = 0.9,
              double startBeat = 0.0) {
    double beat = startBeat;
    for (const Note& n : notes) {
      if (n.key != kRest)
        add(inst(midiToHz(n.key), n.beats * legato * beatSeconds(), n.velocity), beat, gain);
      beat += n.beats;
    }
  }

  void chord(double beat, std::initializer_list<int> keys, double beats, const Instrument& inst,
             float gain) {
    for (int key : keys) add(inst(midiToHz(key), beats * beatSeconds(), 1.0f), beat, gain);
  }

  // One character per step, repeated over the whole loop:
  // 'X' accent, 'x' normal hit, 'o' soft hit, anything else is silence.
  void drums(std::string_view pattern, double stepBeats, const Drum& drum, float gain) {
    for (int step = 0; step * stepBeats < beats_; ++step) {
      const char c = pattern[step % pattern.size()];
      const float velocity = c == 'X' ? 1.0f : c == 'x' ? 0.75f : c == 'o' ? 0.4f : 0.0f;
      if (velocity > 0.0f) add(drum(noise_, velocity), step * stepBeats, gain);
    }
  }

  Buffer finish(double peakDb) {
    normalize(mix_, peakDb);
    return mix_;
  }

 private:
  double beatSeconds() const { return 60.0 / bpm_; }
  void add(const Buffer& note, double beat, float gain) {
    mixInto(mix_, note, samples(beat * beatSeconds()), gain, true);
  }

  double bpm_;
  int beats_;
  Noise noise_;
  Buffer mix_;
};

// Repeats a chord shape (semitone offsets) over each root, one step apiece:
// handy for bass lines and broken-chord accompaniment.
std::vector<Note> arpeggio(std::initializer_list<int> roots, std::initializer_list<int> shape,
                           double stepBeats, float velocity = 1.0f) {
  std::vector<Note> notes;
  for (int root : roots)
    for (int offset : shape) notes.push_back({root + offset, stepBeats, velocity});
  return notes;
}

// ---------------------------------------------------------------------------
// Sound effects
// ---------------------------------------------------------------------------

constexpr double kEffectPeakDb = -3.0;
constexpr double kThemePeakDb = -6.0;

// A falling blip with a tiny noise tick in front: reads as a soft "pop".
Buffer click() {
  Noise noise(11);
  Buffer out = sweep(1400.0, 650.0, 0.012, 0.014, 0.08, 1.0f);
  mixInto(out, noiseHit(noise, Biquad::bandPass(4000.0, 1.0), 0.0003, 0.002, 0.01, 0.4f), 0);
  fadeOut(out, 0.01);
  normalize(out, kEffectPeakDb);
  return out;
}

// A low thump for weight, a rising bubble for the cartoon "bloop", and a
// muffled puff of air. All tails are gone well before 1 s, where the game cuts.
Buffer boom() {
  Noise noise(22);
  Buffer out = sweep(110.0, 42.0, 0.08, 0.16, 1.2, 1.0f);
  for (float& s : out) s = std::tanh(1.8f * s);  // adds harmonics so small speakers carry the thump

  Buffer bubble(samples(0.3));
  double phase = 0.0;
  for (std::size_t i = 0; i < bubble.size(); ++i) {
    const double t = seconds(i);
    const double hz = 170.0 + 330.0 * (1.0 - std::exp(-t / 0.05));
    phase += hz / kRate;
    bubble[i] = static_cast<float>(std::min(1.0, t / 0.004) * std::exp(-t / 0.06) *
                                   std::sin(kTwoPi * phase));
  }
  fadeOut(bubble, 0.05);
  mixInto(out, bubble, samples(0.012), 0.5f);

  mixInto(out, noiseHit(noise, Biquad::lowPass(700.0), 0.003, 0.04, 0.3, 1.0f), 0, 0.5f);
  fadeOut(out, 0.3);
  normalize(out, kEffectPeakDb);
  return out;
}

// One clap: hands meet in a few quick slaps, then a short ring of the palms.
Buffer oneClap(Noise& noise, double centreHz, double q) {
  Buffer out(samples(0.09));
  Biquad body = Biquad::bandPass(centreHz, q);
  Biquad rumbleCut = Biquad::highPass(400.0);
  OnePole soften(7000.0);
  const double slaps[] = {0.0, noise.uniform(0.002, 0.005), noise.uniform(0.006, 0.010)};
  const double ring = noise.uniform(0.010, 0.018);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(i);
    double env = 0.5 * std::min(1.0, t / 0.001) * std::exp(-t / ring);
    double amp = 1.0;
    for (double s : slaps) {
      if (t >= s) env += amp * std::exp(-(t - s) / 0.0018);
      amp *= 0.7;
    }
    out[i] = soften(rumbleCut(body(static_cast<float>(env * noise.white()))));
  }
  fadeOut(out, 0.01);
  return out;
}

// A dozen clappers, each with their own tempo, hand shape and loudness,
// drifting in and out of sync the way real audiences do. They join over the
// first moments and drop out one by one, so the applause thins out naturally.
Buffer clapping() {
  constexpr double kLength = 3.5;
  constexpr int kClappers = 12;
  Noise noise(2024);
  Buffer out(samples(kLength));
  for (int c = 0; c < kClappers; ++c) {
    const double interval = 1.0 / noise.uniform(3.3, 5.0);
    const double centre = noise.uniform(900.0, 2300.0);
    const double q = noise.uniform(0.9, 1.8);
    const double level = noise.uniform(0.5, 1.0);
    const double stop = noise.uniform(2.3, 3.3);
    // Spread first claps evenly across one clap period so nobody starts in
    // lockstep; some join a clap or two late.
    const double start = interval * ((c + noise.uniform(0.1, 0.9)) / kClappers +
                                     std::floor(noise.uniform(0.0, 2.0)));
    for (double t = start; t < stop; t += interval * noise.uniform(0.85, 1.15))
      mixInto(out, oneClap(noise, centre, q), samples(t),
              static_cast<float>(level * noise.uniform(0.7, 1.0)));
  }
  addRoom(out, 0.5f);
  fadeIn(out, 0.25);
  fadeOut(out, 0.7);
  normalize(out, kEffectPeakDb);
  return out;
}

// Rising major arpeggio of bells, the last one left to ring.
Buffer chime() {
  Buffer out(samples(1.2));
  const int keys[] = {84, 88, 91, 96};  // C6 E6 G6 C7
  for (int i = 0; i < 4; ++i)
    mixInto(out, bell(midiToHz(keys[i]), 0.28, 1.1, i == 3 ? 1.0f : 0.8f), samples(0.09 * i));
  fadeOut(out, 0.25);
  normalize(out, kEffectPeakDb);
  return out;
}

// Two bells a fifth apart, second one higher: an upbeat "ding-ding".
Buffer correct() {
  Buffer out(samples(0.7));
  mixInto(out, bell(midiToHz(84), 0.16, 0.6, 0.85f), 0);            // C6
  mixInto(out, bell(midiToHz(91), 0.2, 0.6, 1.0f), samples(0.12));  // G6
  fadeOut(out, 0.15);
  normalize(out, kEffectPeakDb);
  return out;
}

// Quick run up a pentatonic scale of tiny bells, slightly jittered in time
// and level so it twinkles rather than ticks.
Buffer sparkle() {
  Noise noise(33);
  Buffer out(samples(0.8));
  const int steps[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24, 26, 28, 31};
  double t = 0.0;
  for (int step : steps) {
    const float velocity = static_cast<float>(noise.uniform(0.55, 1.0));
    mixInto(out, struck(midiToHz(79 + step), 0.4, {{1.0, 1.0, 0.1}, {2.0, 0.3, 0.05}}, velocity),
            samples(t));
    t += 0.038 * noise.uniform(0.8, 1.2);
  }
  fadeOut(out, 0.2);
  normalize(out, kEffectPeakDb);
  return out;
}

// ---------------------------------------------------------------------------
// Room themes
// ---------------------------------------------------------------------------

// House: happy C major, marimba tune over a warm pad. C | Am | F | G
Buffer themeHouse() {
  Song song(105.0, 16, 101);
  constexpr Note tune[] = {
      {76, 1},   {79, 1},   {84, 1},   {79, 1},              //
      {81, 0.5}, {81, 0.5}, {79, 1},   {76, 1},    {72, 1},  //
      {77, 1},   {81, 1},   {84, 1.5}, {81, 0.5},            //
      {79, 1.5}, {77, 0.5}, {74, 1},   {kRest, 1},           //
  };
  song.melody(tune, marimba, 0.55f);
  song.melody(arpeggio({48, 45, 41, 43}, {0, 7, 12, 7}, 1.0), triangleBass, 0.45f, 0.7);
  song.chord(0, {60, 64, 67}, 4, pad, 0.12f);
  song.chord(4, {57, 60, 64}, 4, pad, 0.12f);
  song.chord(8, {57, 60, 65}, 4, pad, 0.12f);
  song.chord(12, {55, 59, 62}, 4, pad, 0.12f);
  song.drums("x...x...", 0.5, kick, 0.35f);
  song.drums("oxox", 0.5, shaker, 0.12f);
  return song.finish(kThemePeakDb);
}

// Kitchen: bouncy G major, staccato soft-square tune, oom-pah bass and
// off-beat stabs, woodblock on the back beat. G | C | G | D | C | D
Buffer themeKitchen() {
  Song song(140.0, 24, 202);
  constexpr Note tune[] = {
      {67, 0.5}, {71, 0.5}, {74, 0.5}, {71, 0.5}, {79, 1},   {74, 1},              //
      {76, 0.5}, {74, 0.5}, {72, 0.5}, {76, 0.5}, {79, 1},   {76, 1},              //
      {74, 0.5}, {71, 0.5}, {67, 0.5}, {71, 0.5}, {74, 0.5}, {79, 0.5},  {74, 1},  //
      {78, 0.5}, {76, 0.5}, {74, 0.5}, {72, 0.5}, {71, 0.5}, {69, 0.5},  {66, 1},  //
      {72, 0.5}, {76, 0.5}, {79, 0.5}, {76, 0.5}, {84, 1},   {79, 1},              //
      {78, 0.5}, {79, 0.5}, {81, 0.5}, {78, 0.5}, {74, 1},   {kRest, 1},           //
  };
  song.melody(tune, softSquare, 0.5f, 0.6);
  song.melody(arpeggio({43, 48, 43, 50, 48, 50}, {0, 12, 7, 12}, 1.0), triangleBass, 0.5f, 0.45);
  const std::initializer_list<int> chords[] = {{59, 62, 67}, {60, 64, 67}, {59, 62, 67},
                                               {62, 66, 69}, {60, 64, 67}, {62, 66, 69}};
  for (int bar = 0; bar < 6; ++bar)
    for (int beat = 0; beat < 4; ++beat)
      song.chord(bar * 4 + beat + 0.5, chords[bar], 0.25, marimba, 0.1f);
  song.drums("x...x...", 0.5, kick, 0.3f);
  song.drums("..x...x.", 0.5, woodblock, 0.25f);
  song.drums("oxoo", 0.5, shaker, 0.1f);
  return song.finish(kThemePeakDb);
}

// Living room: relaxed F major, electric piano with lazy syncopated chords,
// round sine bass and soft brushes. F | Dm | Bb | C
Buffer themeLivingRoom() {
  Song song(90.0, 16, 303);
  constexpr Note tune[] = {
      {69, 1.5}, {72, 0.5},  {77, 2},           //
      {76, 1},   {74, 1},    {69, 2},           //
      {70, 1.5}, {74, 0.5},  {77, 1}, {74, 1},  //
      {72, 3},   {kRest, 1},                    //
  };
  song.melody(tune, electricPiano, 0.5f, 0.95);
  constexpr Note bass[] = {{41, 2}, {48, 2}, {38, 2}, {45, 2}, {46, 2}, {41, 2}, {48, 2}, {43, 2}};
  song.melody(bass, sineBass, 0.5f, 0.9);
  const std::initializer_list<int> chords[] = {
      {57, 60, 64}, {57, 60, 65}, {58, 62, 65}, {55, 60, 64}};
  for (int bar = 0; bar < 4; ++bar) {
    song.chord(bar * 4, chords[bar], 1.3, electricPiano, 0.12f);
    song.chord(bar * 4 + 1.5, chords[bar], 2.2, electricPiano, 0.1f);
  }
  song.drums("o...", 1.0, kick, 0.25f);
  song.drums(".x.x", 1.0, brush, 0.2f);
  song.drums("o.oo", 0.5, shaker, 0.05f);
  return song.finish(kThemePeakDb);
}

// Bedroom: a lullaby in 3/4, music box over a gentle harp and a soft bass;
// no drums, so it stays sleepy. D | G | D | A
Buffer themeBedroom() {
  Song song(72.0, 12, 404);
  constexpr Note tune[] = {
      {78, 1},   {81, 1},    {78, 1},             //
      {79, 1.5}, {78, 0.5},  {76, 1},             //
      {74, 1},   {76, 0.5},  {78, 0.5}, {81, 1},  //
      {76, 2},   {kRest, 1},                      //
  };
  song.melody(tune, musicBox, 0.5f);
  song.melody(arpeggio({50, 43, 50, 45}, {0, 7, 12, 16, 12, 7}, 0.5, 0.8f), harp, 0.25f, 1.5);
  constexpr Note bass[] = {{38, 3}, {43, 3}, {38, 3}, {45, 3}};
  song.melody(bass, sineBass, 0.35f, 0.9);
  return song.finish(kThemePeakDb);
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xffff));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

bool writeWav(const std::filesystem::path& path, const Buffer& buf) {
  const auto dataBytes = static_cast<std::uint32_t>(buf.size() * 2);
  std::string bytes = "RIFF";
  put32(bytes, 36 + dataBytes);
  bytes += "WAVEfmt ";
  put32(bytes, 16);         // fmt chunk size
  put16(bytes, 1);          // PCM
  put16(bytes, 1);          // mono
  put32(bytes, kRate);      // sample rate
  put32(bytes, kRate * 2);  // byte rate
  put16(bytes, 2);          // block align
  put16(bytes, 16);         // bits per sample
  bytes += "data";
  put32(bytes, dataBytes);
  for (float s : buf) {
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: synth OUTPUT_DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  const std::pair<const char*, Buffer (*)()> sounds[] = {
      {"click.wav", click},
      {"boom.wav", boom},
      {"clapping.wav", clapping},
      {"chime.wav", chime},
      {"correct.wav", correct},
      {"sparkle.wav", sparkle},
      {"theme_house.wav", themeHouse},
      {"theme_kitchen.wav", themeKitchen},
      {"theme_living_room.wav", themeLivingRoom},
      {"theme_bedroom.wav", themeBedroom},
  };
  for (const auto& [name, render] : sounds) {
    if (!writeWav(dir / name, render())) {
      std::cerr << "synth: cannot write " << (dir / name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
