/*
 * Turns tunes and chord names written as text into key numbers, and lays rendered sounds into one
 * mix of fixed length. Parsed notes go through melody() to note(), which, like hit(), hands a
 * buffer to add(), where beats become sample positions. Notes and drum hits draw on one noise
 * generator, so the order of calls changes the result. finish() moves the mix out and so comes
 * last.
 */
#include "song.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string>

namespace synth {
namespace {

// The semitone of a note name from C, with its sharps and flats; `i` moves past it.
int pitchClass(std::string_view s, std::size_t& i) {
  static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
  if (letter < 'A' || letter > 'G') throw std::invalid_argument("bad note " + std::string(s));
  int pc = kSteps[letter - 'A'];
  // Signs add up and the sum isn't wrapped into 0..11: Cb is -1, so that Cb4 comes out as 59, just
  // under C4.
  for (++i; i < s.size() && (s[i] == '#' || s[i] == 'b'); ++i) pc += s[i] == '#' ? 1 : -1;
  return pc;
}

}  // namespace

std::vector<Note> parseTune(std::string_view text) {
  std::vector<Note> notes;
  double beats = 1.0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    const std::string_view word = text.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty() || word == "|") continue;
    const std::size_t colon = word.find(':');
    if (colon != std::string_view::npos) beats = std::stod(std::string(word.substr(colon + 1)));
    const std::string_view name = word.substr(0, colon);
    if (name == "r") {
      notes.push_back({-1, beats});
      continue;
    }
    std::size_t i = 0;
    const int pc = pitchClass(name, i);
    int octave = 0;
    std::from_chars(name.data() + i, name.data() + name.size(), octave);
    // Bb3 gives 12 * (3 + 1) + 10 = 58; without digits the octave stays 0.
    notes.push_back({12 * (octave + 1) + pc, beats});
  }
  return notes;
}

std::vector<int> parseChord(std::string_view name) {
  std::size_t i = 0;
  const int root = 60 + pitchClass(name, i);
  const bool minor = i < name.size() && name[i] == 'm';
  // "F#m" gives 66, 69 and 73.
  return {root, root + (minor ? 3 : 4), root + 7};
}

Song::Song(double bpm, double beats, std::uint32_t seed)
    : bpm_(bpm), noise_(seed), mix_(samples(beats * 60.0 / bpm)) {}

void Song::melody(const std::vector<Note>& notes, Instrument inst, float gain, double legato,
                  double startBeat, int transpose) {
  double beat = startBeat;
  for (const Note& n : notes) {
    if (n.key >= 0) note(beat, n.key + transpose, n.beats * legato, inst, gain);
    // The full length counts here whatever the legato, so shortened notes and rests keep the later
    // ones in time.
    beat += n.beats;
  }
}

void Song::note(double beat, int key, double beats, Instrument inst, float gain) {
  // A little life: no two notes exactly as loud.
  const float velocity = static_cast<float>(noise_.uniform(0.82, 1.0));
  add(inst(midiToHz(key), beats * beatSeconds(), velocity), beat, gain);
}

void Song::hit(double beat, Drum drum, float velocity, float gain) {
  add(drum(noise_, velocity), beat, gain);
}

void Song::add(const Buffer& sound, double beat, float gain) {
  mixInto(mix_, sound, samples(beat * beatSeconds()), gain, true);
}

}  // namespace synth
