// Changing a clip's sample rate by a whole factor, for the smaller copies the web build ships and
// for measuring them again at the rate the game's measures are made for.
#pragma once

#include "dsp.h"

namespace synth {

// Every `factor`-th sample of the clip after a low-pass below the new rate's half. With `wrap`
// the filter reads across the end into the start, as a looping clip is heard, so the smaller
// copy loops without a seam too.
Buffer downsample(const Buffer& clip, int factor, bool wrap);
// The clip at `factor` times its rate, band-limited the same way.
Buffer upsample(const Buffer& clip, int factor, bool wrap);

// The share of the loop's energy that its copy at 1/`lower` of the rate leaves out beyond what
// its copy at 1/`higher` leaves out (the band between the two copies' limits), in dB.
double droppedBetween(const Buffer& loop, int higher, int lower);

}  // namespace synth
