// The system's print queues, through the print system's client commands
// ("lpstat", "lp"), started by argument vector, never through a shell.
// Their output is read from a scratch file the caller names (in the
// terminal's work folder), removed afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/core/status.h"

namespace kx {

class Os;

// The system's default queue; "" when there is none or no print system.
std::string default_queue(Os& os, const std::string& scratch);
// The queues there are (none without a print system).
std::vector<std::string> print_queues(Os& os, const std::string& scratch);
// Hands `file` to queue `queue` (`raw`: the bytes go to the printer as they
// are).  A failure names the queue and what the command said.
Status send_to_queue(Os& os, const std::string& queue, const std::string& file, bool raw,
                     const std::string& scratch);

}  // namespace kx
