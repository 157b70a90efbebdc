// The rate change behind the web build's smaller music: what is below the new rate's half comes
// through at its level, what is above it is gone, and a loop stays a loop.
#include "resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using synth::Buffer;

Buffer Sine(double hz, double secs, double phase = 0) {
  Buffer b(synth::samples(secs));
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<float>(0.5 * std::sin(synth::kTwoPi * hz * synth::seconds(i) + phase));
  return b;
}

double Peak(const Buffer& b) {
  double p = 0;
  for (float s : b) p = std::max(p, double{std::abs(s)});
  return p;
}

struct Tone {
  double hz;
  int factor;
  double gain;  // of the tone after the rate is divided by `factor`
};

class Downsample : public ::testing::TestWithParam<Tone> {};

TEST_P(Downsample, KeepsWhatTheNewRateHoldsAndDropsWhatWouldFold) {
  const Tone t = GetParam();
  const Buffer down = synth::downsample(Sine(t.hz, 1.0), t.factor, true);
  ASSERT_EQ(down.size(), synth::samples(1.0) / t.factor);
  EXPECT_NEAR(Peak(down) / 0.5, t.gain, 0.02) << t.hz << " Hz at 1/" << t.factor;
}

// 44100 / 4 = 11025 Hz: flat to 4 kHz, silent above 5.5 kHz, where a tone would fold back down;
// 44100 / 5 = 8820 Hz (the web build's music): flat to 3.4 kHz, silent above 4.4 kHz.
// Whole cycles in the second, so that the loop read across its end is the same tone.
INSTANTIATE_TEST_SUITE_P(Tones, Downsample,
                         ::testing::Values(Tone{441, 4, 1.0}, Tone{4000, 4, 1.0},
                                           Tone{7000, 4, 0.0}, Tone{8000, 2, 1.0},
                                           Tone{13000, 2, 0.0}, Tone{3400, 5, 1.0},
                                           Tone{4500, 5, 0.0}, Tone{6000, 5, 0.0}));

// Down to a quarter of the rate and up again, as the check measures the web build's music: the
// same tone, to its last sample, only when the filter reads across the loop's end into its start.
TEST(Resample, ALoopDownAndUpAgainIsTheSameLoopToItsEnds) {
  const Buffer loop = Sine(1000, 1.0, synth::kTwoPi / 4);  // whole cycles from a crest
  auto error = [&](bool wrap) {
    const Buffer back = synth::upsample(synth::downsample(loop, 4, wrap), 4, wrap);
    EXPECT_EQ(back.size(), loop.size());
    double e = 0;
    for (std::size_t i = 0; i < std::min(back.size(), loop.size()); ++i)
      e = std::max(e, double{std::abs(back[i] - loop[i])});
    return e;
  };
  EXPECT_LT(error(true), 0.005);
  EXPECT_GT(error(false), 0.1);  // faded towards silence at both ends
}

// What decides a theme's rate: the energy between the 11025 Hz copy's limit and the 8820 Hz
// copy's. A tone below both counts for nothing; one between them, at a tenth of the loudness of
// the tune, for its share of the whole (1/101, -20 dB); one above both counts for nothing again.
TEST(Resample, TheBandBetweenTwoRatesIsMeasuredByTheEnergyInIt) {
  auto with = [](double hz, float gain) {
    Buffer loop = Sine(1000, 1.0);
    const Buffer extra = Sine(hz, 1.0);
    for (std::size_t i = 0; i < loop.size(); ++i) loop[i] += gain * extra[i];
    return synth::droppedBetween(loop, 4, 5);
  };
  EXPECT_LT(with(2000, 0.5f), -60);
  EXPECT_NEAR(with(4400, 0.1f), -20, 0.5);
  EXPECT_LT(with(9000, 0.5f), -60);
}

}  // namespace
