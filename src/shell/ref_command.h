// korvex ref: the reference tables of the program folder (list, refresh,
// import, export).
#pragma once

#include <span>
#include <string>

#include "shell/cli.h"

namespace kx {

class Os;

extern const char* const kRefUsage;
// Runs `korvex ref` with its arguments on `os` (the program folder as at
// start-up: --dir, else KVHOME, else the current folder).
int ref_command(Os& os, CommandIo& io, std::span<const std::string> args);

}  // namespace kx
