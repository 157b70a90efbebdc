#include "themes.h"

#include <string_view>
#include <vector>

#include "song.h"

namespace synth {

// Four bars of tune over one chord a bar.
struct Phrase {
  std::string_view tune;
  std::string_view chords;
};

enum class Backing { Pad, Arpeggio, Stabs };

// One pass of a phrase: who plays the tune, what accompanies it, whether the drums play.
struct Section {
  int phrase;  // into Theme::phrases
  Instrument lead;
  Backing backing;
  bool drums;
  Instrument echo = nullptr;  // doubles the tune an octave up
};

struct DrumLine {
  std::string_view pattern;  // per step of a bar: 'X' accent, 'x' hit, 'o' soft, else nothing
  double stepBeats;
  Drum drum;
  float gain;
};

struct Theme {
  double bpm;
  int beatsPerBar;
  std::uint32_t seed;
  std::vector<Phrase> phrases;
  std::vector<Section> form;
  std::string_view bass;  // per beat: 'R' root, 'F' fifth, 'O' octave, else nothing
  Instrument arpeggio;
  std::vector<int> arpeggioShape;  // semitones over the root, one per half beat
  Instrument stab;
  std::vector<DrumLine> drums;
  double leadLegato = 0.9;
};

namespace {

int chordRoot(std::string_view name) {
  return parseChord(name).front();
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    if (end > pos) out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

void playBar(Song& song, const Theme& theme, const Section& section, std::string_view chord,
             double start) {
  const std::vector<int> triad = parseChord(chord);
  const int root = chordRoot(chord);
  const double bar = theme.beatsPerBar;
  for (std::size_t beat = 0; beat < theme.bass.size(); ++beat) {
    const char c = theme.bass[beat];
    const int key = c == 'R' ? root - 24 : c == 'F' ? root - 17 : c == 'O' ? root - 12 : -1;
    // Held until the next bass note or the end of the bar.
    const std::size_t next = theme.bass.find_first_of("RFO", beat + 1);
    const double held = static_cast<double>(std::min(next, theme.bass.size()) - beat);
    if (key >= 0) song.note(start + beat, key, 0.9 * held, roundBass, 0.35f);
  }
  switch (section.backing) {
    case Backing::Pad:
      for (int key : triad) song.note(start, key, bar, pad, 0.14f);
      break;
    case Backing::Arpeggio:
      for (std::size_t i = 0; i < theme.arpeggioShape.size(); ++i)
        song.note(start + 0.5 * i, root - 12 + theme.arpeggioShape[i], 0.5, theme.arpeggio, 0.2f);
      break;
    case Backing::Stabs:
      for (int beat = 0; beat < theme.beatsPerBar; ++beat)
        for (int key : triad) song.note(start + beat + 0.5, key, 0.3, theme.stab, 0.1f);
      break;
  }
  if (!section.drums) return;
  for (const DrumLine& line : theme.drums)
    for (std::size_t step = 0; step < line.pattern.size(); ++step) {
      const char c = line.pattern[step];
      const float velocity = c == 'X' ? 1.0f : c == 'x' ? 0.75f : c == 'o' ? 0.4f : 0.0f;
      if (velocity > 0) song.hit(start + step * line.stepBeats, line.drum, velocity, line.gain);
    }
}

double beats(const Theme& theme) {
  double total = 0;
  for (const Section& s : theme.form)
    total +=
        theme.beatsPerBar *
        static_cast<double>(words(theme.phrases[static_cast<std::size_t>(s.phrase)].chords).size());
  return total;
}

// House: a happy C major, marimba first, then bells over a harp, then a flute's bridge.
const Theme kHouse{
    105,
    4,
    101,
    {{"E5:1 G5 C6 G5 | A5:0.5 A5 G5:1 E5 C5 | F5:1 A5 C6:1.5 A5:0.5 | G5:1.5 F5:0.5 D5:1 r:1",
      "C Am F G"},
     {"A5:1 C6 A5 F5 | G5:1 B5 D6:2 | C6:1 B5:0.5 A5 E5:1 A5 | G5:3 r:1", "F G Am G"},
     {"D5:1.5 F5:0.5 A5:2 | B4:1.5 D5:0.5 G5:2 | E5:1.5 G5:0.5 B5:2 | D5:1 E5 F5 G5", "Dm G Em G"}},
    {{0, marimba, Backing::Pad, false},
     {1, marimba, Backing::Pad, true},
     {0, glockenspiel, Backing::Arpeggio, true},
     {1, glockenspiel, Backing::Arpeggio, true},
     {2, flute, Backing::Pad, false},
     {1, marimba, Backing::Arpeggio, true, flute}},
    "R.F.",
    harp,
    {0, 7, 12, 16, 19, 16, 12, 7},
    marimba,
    {{"x...x...", 0.5, kick, 0.35f}, {"oxoxoxox", 0.5, shaker, 0.12f}},
};

// Kitchen: a bouncy G major with staccato tunes, oom-pah bass and a woodblock on the back beat.
const Theme kKitchen{
    140,
    4,
    202,
    {{"G4:0.5 B4 D5 B4 G5:1 D5 | E5:0.5 D5 C5 E5 G5:1 E5 | D5:0.5 B4 G4 B4 D5 G5 D5:1 | "
      "F#5:0.5 E5 D5 C5 B4 A4 F#4:1",
      "G C G D"},
     {"C5:0.5 E5 G5 E5 C6:1 G5 | F#5:0.5 G5 A5 F#5 D5:1 r | B4:0.5 D5 G5 D5 B5:1 A5 | "
      "G5:1 D5 G4 r",
      "C D G G"},
     {"B4:1 E5 G5:1.5 F#5:0.5 | E5:1 C5 E5:2 | A4:1 C5 E5:1.5 D5:0.5 | C5:0.5 B4 A4 B4 D5:2",
      "Em C Am D"}},
    {{0, softSquare, Backing::Stabs, true},
     {1, softSquare, Backing::Stabs, true},
     {0, marimba, Backing::Arpeggio, true},
     {1, marimba, Backing::Arpeggio, true},
     {2, flute, Backing::Pad, false},
     {2, pluck, Backing::Stabs, true},
     {0, softSquare, Backing::Stabs, true, glockenspiel},
     {1, softSquare, Backing::Stabs, true}},
    "R.F.",
    pluck,
    {0, 12, 7, 12, 4, 12, 7, 12},
    marimba,
    {{"x...x...", 0.5, kick, 0.3f},
     {"..x...x.", 0.5, woodblock, 0.25f},
     {"oxoooxoo", 0.5, shaker, 0.1f}},
    0.6,
};

// Living room: a relaxed F major on an electric piano, then a flute, then a plucked bridge.
const Theme kLivingRoom{
    90,
    4,
    303,
    {{"A4:1.5 C5:0.5 F5:2 | E5:1 D5 A4:2 | Bb4:1.5 D5:0.5 F5:1 D5 | C5:3 r:1", "F Dm Bb C"},
     {"D5:1 F5 Bb5:2 | A5:1 G5 E5:2 | F5:1.5 E5:0.5 C5:1 A4 | F4:3 r:1", "Bb C F F"},
     {"G4:1 Bb4 D5 G5 | E5:2 C5 | A4:1 C5 F5 A5 | G5:3 r:1", "Gm C F C"}},
    {{0, electricPiano, Backing::Pad, true},
     {1, electricPiano, Backing::Stabs, true},
     {0, flute, Backing::Arpeggio, true},
     {1, flute, Backing::Arpeggio, true},
     {2, pluck, Backing::Pad, false, glockenspiel}},
    "R..F",
    electricPiano,
    {0, 7, 12, 16, 12, 7, 4, 7},
    electricPiano,
    {{"o...", 1.0, kick, 0.25f}, {".x.x", 1.0, brush, 0.2f}, {"o.oo", 0.5, shaker, 0.05f}},
    0.95,
};

// Bedroom: a lullaby in 3/4, music box over a harp, then a soft flute; no drums.
const Theme kBedroom{
    72,
    3,
    404,
    {{"F#5:1 A5 F#5 | G5:1.5 F#5:0.5 E5:1 | D5:1 E5:0.5 F#5 A5:1 | E5:2 r:1", "D G D A"},
     {"B5:1 A5 G5 | F#5:1 A5:2 | E5:1 F#5:0.5 E5 C#5:1 | D5:2 r:1", "G D A D"},
     {"D5:1 F#5 B5 | B5:1 A5 G5 | G5:1 E5 B4 | C#5:2 E5:1", "Bm G Em A"}},
    {{0, musicBox, Backing::Arpeggio, false},
     {1, musicBox, Backing::Arpeggio, false},
     {0, flute, Backing::Arpeggio, false},
     {1, flute, Backing::Pad, false, musicBox},
     {2, musicBox, Backing::Pad, false}},
    "R..",
    harp,
    {0, 7, 12, 16, 12, 7},
    harp,
    {},
};

const ThemeClip kThemes[] = {
    {"theme_house", &kHouse},
    {"theme_kitchen", &kKitchen},
    {"theme_living_room", &kLivingRoom},
    {"theme_bedroom", &kBedroom},
};

}  // namespace

std::span<const ThemeClip> themes() {
  return kThemes;
}

Buffer render(const Theme& theme) {
  Song song(theme.bpm, beats(theme), theme.seed);
  double start = 0;
  for (const Section& section : theme.form) {
    const Phrase& phrase = theme.phrases[static_cast<std::size_t>(section.phrase)];
    const std::vector<Note> tune = parseTune(phrase.tune);
    song.melody(tune, section.lead, 0.5f, theme.leadLegato, start);
    if (section.echo) song.melody(tune, section.echo, 0.18f, theme.leadLegato, start, 12);
    for (std::string_view chord : words(phrase.chords)) {
      playBar(song, theme, section, chord, start);
      start += theme.beatsPerBar;
    }
  }
  return song.finish();
}

}  // namespace synth
