// korvex markers FOLDER [--clear-stale]: marks of contributors open on a terminal.
#pragma once

#include <span>
#include <string>

#include "shell/cli.h"

namespace kx {

extern const char* const kMarkersUsage;
int markers_command(CommandIo& io, std::span<const std::string> args);

}  // namespace kx
