// What must hold after every frame of the game, however it is played.
#pragma once

#include <vector>

#include "monkey.h"

namespace monkey {

std::vector<Invariant> GameRules();

}  // namespace monkey
