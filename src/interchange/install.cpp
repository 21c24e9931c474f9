/*
 * Registers, with the program's subsystems, an installer that runs install_export on a session.
 */
#include "interchange/install.h"

#include "interchange/export.h"
#include "shell/subsystems.h"

namespace kx::interchange {

void register_interchange() {
  subsystems().installers.push_back([](Session& s) { install_export(s); });
}

}  // namespace kx::interchange
