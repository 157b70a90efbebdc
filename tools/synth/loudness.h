// The figures a clip is judged by, measured the same way when the synth sets a clip's level and
// when the build checks the decoded files that ship.
#pragma once

#include "dsp.h"

namespace synth {

struct Figures {
  double loudness = -99;  // dB, K-weighted mean square of the clip's active part
  double peak = -99;      // dBFS, loudest sample
  double band = 0;        // share of the energy between 300 Hz and 4 kHz, 0..1
  double seconds = 0;
  double joinStep = 0;   // for loops: the jump from the last sample to the first...
  double joinLimit = 0;  // ...and twice the largest jump within 5 ms either side of it
};

// Loudness as a listener hears it: weighted like the ear (the K filter of loudness meters) and
// averaged over the 100 ms blocks that sound at all (within 20 dB of the loudest block), so
// that a short tick and long applause are compared by what they sound like, not by their
// silence.
double loudness(const Buffer& clip);
Figures measure(const Buffer& clip);
// Only the join's two figures, for a loop at `rate` samples a second.
void measureJoin(const Buffer& clip, int rate, Figures* f);

}  // namespace synth
