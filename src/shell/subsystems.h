// What the subsystems above the shell add to the program: their session
// parts (the computation behind a declaration, its screens ...) and the
// recomputation of a whole folder the demo office uses.  The program fills
// this once, before any session starts; the shell only calls through it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/status.h"

namespace kx {

class Clock;
class Os;
class Session;

struct Subsystems {
  // Run by start-up on every session, after the shell's own registrations.
  std::vector<std::function<void(Session&)>> installers;
  // Recomputes every contributor of the declarations folder `folder` as a
  // final save would (program folder `program`); empty until installed.
  std::function<Status(Os&, Clock&, const std::string& program, const std::string& folder)> recompute_folder;
};

Subsystems& subsystems();
void run_installers(Session& s);

}  // namespace kx
