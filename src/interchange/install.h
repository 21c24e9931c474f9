// What the interchange layer adds to every session: the export of the
// declaration in hand and the authority folder's menu item.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "shell/cli.h"

namespace kx {
class Clock;
class Os;
}  // namespace kx

namespace kx::interchange {

// Registers the interchange layer with the program (before any session starts).
void register_interchange();
// The batch commands of this layer (korvex export).
std::vector<Command> commands();
extern const char* const kExportUsage;
int export_command(CommandIo& io, std::span<const std::string> args);
// The same on `os` and `clock`.
int export_on(CommandIo& io, std::span<const std::string> args, Os& os, Clock& clock);

}  // namespace kx::interchange
