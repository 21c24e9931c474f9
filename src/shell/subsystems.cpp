/*
 * Keeps one process-wide Subsystems registry and runs its session installers.
 */
#include "shell/subsystems.h"

namespace kx {

Subsystems& subsystems() {
  static Subsystems registry;
  return registry;
}

void run_installers(Session& s) {
  for (const auto& install : subsystems().installers) install(s);
}

}  // namespace kx
