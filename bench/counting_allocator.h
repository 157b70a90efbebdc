// Counts heap allocations in the benchmark binary, so a benchmark can report how many one frame
// makes in the steady state.
#pragma once

#include <cstdint>

namespace bench {
uint64_t Allocations();
}
