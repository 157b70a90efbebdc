// The ranges a shipped clip must fall in, and the judging of measured clips against them.
#pragma once

#include <map>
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
// Smaller copies of the clips (the web build's) against their originals, by name: every clip
// has its copy, which sounds as loud, keeps its share of the speaker's band and lasts as long.
std::vector<std::string> judgeCopies(const std::map<std::string, Figures>& originals,
                                     const std::map<std::string, Figures>& copies);

}  // namespace synth
