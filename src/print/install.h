// What the printing layer adds to every session: the print selection's
// items, the print batch, the "NAO DOS" reprint; and its batch command.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "shell/cli.h"

namespace kx {
class Session;
}

namespace kx::print {

// Registers the printing layer with the program (before any session starts).
void register_printing();
// What it adds to a session: the selection's items, item 52, the batch.
void install_printing(Session& s);
// The batch commands of this layer (korvex print, korvex darf).
std::vector<Command> commands();
extern const char* const kPrintUsage;
int print_command(CommandIo& io, std::span<const std::string> args);
extern const char* const kDarfUsage;
int darf_command(CommandIo& io, std::span<const std::string> args);

}  // namespace kx::print
