// The measuring step behind `sounds.balance`: the meter reads known signals right, and each kind
// of fault in a set of clips is reported with the clip's name and figures.
#include "clip_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using synth::Buffer;
using synth::Figures;
using synth::Measured;

Buffer Sine(double hz, double amplitude, double secs) {
  Buffer b(synth::samples(secs));
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<float>(amplitude * std::sin(synth::kTwoPi * hz * synth::seconds(i)));
  return b;
}

TEST(ClipMeter, ASineReadsAsLoudnessMetersReadIt) {
  // A full-scale 1 kHz sine is -3 on a loudness meter; the weighting hardly touches 1 kHz.
  const Figures f = synth::measure(Sine(1000, 0.5, 1.0));
  // Half of full scale is 20*log10(0.5), about -6 dB, taken off the -3 of a full-scale sine: -9 in
  // loudness and -6 in peak.
  EXPECT_NEAR(f.loudness, -3.0 - 6.0, 0.3);
  EXPECT_NEAR(f.peak, -6.0, 0.1);
  EXPECT_NEAR(f.band, 1.0, 0.05);
  EXPECT_NEAR(f.seconds, 1.0, 1e-3);
}

// The tone fills 0.3 s of a 2 s buffer. Averaged over the whole buffer it would read about 8 dB
// lower (10*log10(0.3/2)), far beyond the 1 dB allowed here.
TEST(ClipMeter, TheActivePartCountsNotTheSilenceAfterIt) {
  Buffer tick = Sine(1000, 0.5, 0.3);
  tick.resize(synth::samples(2.0), 0.0f);
  EXPECT_NEAR(synth::measure(tick).loudness, synth::measure(Sine(1000, 0.5, 0.3)).loudness, 1.0);
}

TEST(ClipMeter, ABassSitsOutsideTheSpeakersBand) {
  EXPECT_LT(synth::measure(Sine(70, 0.5, 1.0)).band, 0.05);
}

// A loop's last sample is followed by its first. After 441 whole cycles that step is like any
// other in the wave; the extra quarter cycle ends near 0.3 while the start is at 0, so the join
// jumps by nearly the full amplitude.
TEST(ClipMeter, ALoopCutMidWaveJumpsAtTheJoin) {
  const Figures whole = synth::measure(Sine(441, 0.3, 1.0));   // 441 whole cycles
  const Figures cut = synth::measure(Sine(441.25, 0.3, 1.0));  // ends at a crest
  EXPECT_LE(whole.joinStep, whole.joinLimit);
  EXPECT_GT(cut.joinStep, cut.joinLimit);
}

// A set of clips without a fault, the base for both tables below. The spoilers reach clips by
// index, so the order matters: 0 is the click, 1 the clapping, 3 the theme. The theme lies 9 dB
// under the effects, in the middle of the allowed 8..10.
std::vector<Measured> InRange() {
  return {{"click", {-16.0, -3.0, 0.9, 0.07, 0, 0}},
          {"clapping", {-16.0, -2.0, 0.7, 3.6, 0, 0}},
          {"correct", {-16.0, -4.0, 0.9, 0.75, 0, 0}},
          {"theme_house", {-25.0, -10.0, 0.6, 55.0, 0.001, 0.01}}};
}

struct Fault {
  const char* name;
  std::function<void(std::vector<Measured>&)> spoil;
  const char* said;  // empty: no fault
};

// Each spoiler must break exactly one rule, since ExpectOnly accepts a single fault. ThemeTooClose
// shows why the values are chosen with care: -23.5 dB is still inside the theme's own -27..-23,
// but only 7.5 dB under the effects at -16. LongClick can look for "click: loudness" because the
// message lists all the figures, starting with loudness, whichever one is out of range.
const Fault kFaults[] = {
    {"None", [](auto&) {}, ""},
    {"TooLoud", [](auto& c) { c[1].figures.loudness = -13.5; }, "clapping: loudness -13.5 dB"},
    {"Clipping", [](auto& c) { c[1].figures.peak = 0.2; },
     "clapping: loudness -16.0 dB (-18..-14), peak 0.2 dBFS"},
    {"NoMiddle", [](auto& c) { c[1].figures.band = 0.03; }, "3 % in 300 Hz-4 kHz (>= 40 %)"},
    {"LongClick", [](auto& c) { c[0].figures.seconds = 0.3; }, "click: loudness"},
    {"ShortTheme", [](auto& c) { c[3].figures.seconds = 12; },
     "theme_house: loudness -25.0 dB (-27..-23), peak -10.0 dBFS (<= -1), 60 % in 300 Hz-4 kHz (>= "
     "40 %), 12.00 s (45.00..65)"},
    {"ClickAtTheJoin", [](auto& c) { c[3].figures.joinStep = 0.05; },
     "theme_house: the loop's join jumps 0.0500"},
    {"ThemeTooClose", [](auto& c) { c[3].figures.loudness = -23.5; },
     "theme_house: 7.5 dB under the effects (-16.0 dB), not 8..10"},
};

// No fault when `said` is empty, else exactly one, which says it.
void ExpectOnly(const std::vector<std::string>& faults, const std::string& said) {
  if (said.empty()) {
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(faults.empty()) << faults.front();
    return;
  }
  // Must be an ASSERT: it leaves this helper before faults[0] is read from an empty list.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find(said), std::string::npos) << faults[0];
}

class ClipRanges : public ::testing::TestWithParam<Fault> {};

TEST_P(ClipRanges, EachFaultNamesTheClipAndItsFigures) {
  std::vector<Measured> clips = InRange();
  GetParam().spoil(clips);
  ExpectOnly(synth::judge(clips), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(Faults, ClipRanges, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A smaller copy of each clip (the web build's) against its original.
struct CopyFault {
  const char* name;
  std::function<void(std::map<std::string, Figures>&)> spoil;
  const char* said;  // empty: no fault
};

// The spoilers run after the test has raised the theme's copy by 0.3 dB.
// QuieterByMoreThanHalfADecibel assigns its value, so the raise is lost and the copy ends 0.6 dB
// under the original's -25.0.
const CopyFault kCopyFaults[] = {
    {"None", [](auto&) {}, ""},
    {"QuieterByMoreThanHalfADecibel", [](auto& c) { c["theme_house"].loudness = -25.6; },
     "theme_house: the copy's loudness -25.60 dB, 60.0 % in 300 Hz-4 kHz, 55.00000 s; the "
     "original's -25.00 dB"},
    {"LostItsMiddle", [](auto& c) { c["theme_house"].band = 0.58; }, "58.0 % in 300 Hz-4 kHz"},
    {"ALoopASampleShort", [](auto& c) { c["theme_house"].seconds -= 2.0 / synth::kRate; },
     "54.99995 s"},
    {"Missing", [](auto& c) { c.erase("click"); }, "click: no copy"},
    {"OfNoClip", [](auto& c) { c["theme_attic"] = c["theme_house"]; },
     "theme_attic: a copy of no clip"},
};

class ClipCopies : public ::testing::TestWithParam<CopyFault> {};

TEST_P(ClipCopies, EachLossNamesTheClipAndBothFigures) {
  std::map<std::string, Figures> originals;
  for (const Measured& m : InRange()) originals[m.name] = m.figures;
  std::map<std::string, Figures> copies = originals;
  // The theme's copy now reads -24.7 dB against -25.0. The None case thus proves that a small
  // difference is accepted, not just an identical copy.
  copies["theme_house"].loudness += 0.3;  // what a copy may lose
  GetParam().spoil(copies);
  ExpectOnly(synth::judgeCopies(originals, copies), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(Faults, ClipCopies, ::testing::ValuesIn(kCopyFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
