/*
 * Hooks the computation into the shell's Subsystems: a per-session installer, the folder
 * recomputation, and the calc command in the batch list.
 */
#include "tax/install.h"

#include "shell/subsystems.h"
#include "tax/calc.h"
#include "tax/calc_command.h"

namespace kx::tax {

void register_computation() {
  Subsystems& sub = subsystems();
  sub.installers.push_back([](Session& s) { install_computation(s); });
  sub.recompute_folder = recompute_folder;
}

std::vector<Command> commands() {
  return {{"calc", "recomputes the declarations of a folder", kCalcUsage, calc_command}};
}

}  // namespace kx::tax
