// Instruments (one note of `gate` seconds plus its release tail) and percussion hits, each
// rendered fresh so that no two noise hits are the same.
#pragma once

#include <initializer_list>

#include "dsp.h"

namespace synth {

using Instrument = Buffer (*)(double hz, double gate, float velocity);
using Drum = Buffer (*)(Noise& noise, float velocity);

struct Partial {
  double ratio;  // multiple of the fundamental
  double amp;
  double decay;  // exponential time constant in seconds
};

// Struck sounds (bells, bars, tines) are sums of decaying sine partials; the higher ones die
// first, which is what makes them sound struck.
Buffer struck(double hz, double length, std::initializer_list<Partial> partials, float velocity);
// A sine whose pitch falls fast: the body of a thump.
Buffer sweep(double fromHz, double toHz, double pitchDecay, double ampDecay, double length,
             float velocity);
// Filtered noise under an attack and an exponential decay: shakers, brushes, claps, puffs.
Buffer noiseHit(Noise& noise, Biquad filter, double attack, double decay, double length,
                float velocity);

Buffer bell(double hz, double gate, float velocity);
Buffer marimba(double hz, double gate, float velocity);
Buffer musicBox(double hz, double gate, float velocity);
Buffer glockenspiel(double hz, double gate, float velocity);
Buffer softSquare(double hz, double gate, float velocity);
Buffer electricPiano(double hz, double gate, float velocity);
Buffer flute(double hz, double gate, float velocity);
Buffer pluck(double hz, double gate, float velocity);
Buffer harp(double hz, double gate, float velocity);
Buffer pad(double hz, double gate, float velocity);
Buffer triangleBass(double hz, double gate, float velocity);
Buffer roundBass(double hz, double gate, float velocity);

Buffer kick(Noise& noise, float velocity);
Buffer shaker(Noise& noise, float velocity);
Buffer brush(Noise& noise, float velocity);
Buffer woodblock(Noise& noise, float velocity);
Buffer snap(Noise& noise, float velocity);

}  // namespace synth
