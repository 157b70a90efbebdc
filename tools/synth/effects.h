// The game's sound effects, before their level is set.
#pragma once

#include "dsp.h"

namespace synth {

Buffer click();
Buffer boom();
Buffer clapping();
Buffer correct();

}  // namespace synth
