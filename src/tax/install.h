// What the computation adds to the program: its session hooks, its batch
// command and the recomputation the demo office runs.
#pragma once

#include <vector>

#include "shell/cli.h"

namespace kx::tax {

// Registers the computation with the program (before any session starts).
void register_computation();
// The batch commands of this layer (korvex calc).
std::vector<Command> commands();

}  // namespace kx::tax
