// What the entry layer adds to every session: its field checks.
#pragma once

#include <vector>

#include "shell/cli.h"

namespace kx::entry {

// Registers the entry layer with the program (before any session starts).
void register_entry();
// The batch commands of this layer (korvex lists).
std::vector<Command> commands();

}  // namespace kx::entry
