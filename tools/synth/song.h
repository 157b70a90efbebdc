// A tiny sequencer for the looping themes: tunes written as text, chords by name, and a mix
// whose ringing tails wrap around to the start so that the loop point cannot be heard.
#pragma once

#include <string_view>
#include <vector>

#include "dsp.h"
#include "instruments.h"

namespace synth {

struct Note {
  int key;  // MIDI note number; below 0 a rest
  double beats;
};

// "E5:1 G5 C6:0.5 r:1 | F#4 Bb3": a name, an octave and after ':' a length in beats (kept for the
// notes that follow until another is given); 'r' rests, '|' is a bar line for the reader.
std::vector<Note> parseTune(std::string_view text);

// "C", "Am", "F#m", "Bb": the triad's keys, root in the octave from C4.
std::vector<int> parseChord(std::string_view name);

class Song {
 public:
  Song(double bpm, double beats, std::uint32_t seed);

  double beatSeconds() const { return 60.0 / bpm_; }
  Noise& noise() { return noise_; }

  // Notes one after another from `startBeat`, each sounding `legato` of its length.
  void melody(const std::vector<Note>& notes, Instrument inst, float gain, double legato,
              double startBeat, int transpose = 0);
  void note(double beat, int key, double beats, Instrument inst, float gain);
  void hit(double beat, Drum drum, float velocity, float gain);
  Buffer finish() { return std::move(mix_); }

 private:
  void add(const Buffer& sound, double beat, float gain);

  double bpm_;
  Noise noise_;
  Buffer mix_;
};

}  // namespace synth
