// The ranges a shipped clip must fall in, and the judging of measured clips against them.
#pragma once

#include <string>
#include <vector>

#include "loudness.h"

namespace synth {

struct Measured {
  std::string name;
  Figures figures;
};

// Whether the clip loops (the themes, by their "theme_" names).
bool loops(const std::string& name);
// One line per fault, naming the clip and its figures; empty when every clip is in range.
std::vector<std::string> judge(const std::vector<Measured>& clips);

}  // namespace synth
