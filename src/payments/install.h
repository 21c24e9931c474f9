// What the payments layer adds to every session: the SELIC table's item,
// the DARFs of the print batch; and its batch command.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "shell/cli.h"

namespace kx {
class Session;
}

namespace kx::payments {

// Registers the payments layer with the program (before any session starts).
void register_payments();
void install_payments(Session& s);

}  // namespace kx::payments
