/*
 * Hooks the entry layer into the program. register_entry queues an installer that, given a
 * session, registers checks, installs screens and binds list actions in that order. commands
 * exposes the lists and screens batch commands.
 */
#include "entry/install.h"

#include "entry/checks.h"
#include "entry/lists.h"
#include "entry/screens.h"
#include "shell/subsystems.h"

namespace kx::entry {

void register_entry() {
  subsystems().installers.push_back([](Session& s) {
    register_entry_checks(s);
    install_entry_screens(s);
    register_list_actions(s);
  });
}

}  // namespace kx::entry

namespace kx::entry {

std::vector<Command> commands() {
  return {{"lists", "prints and checks the catalogue of record lists", kListsUsage, lists_command},
          {"screens", "prints and checks the catalogue of entry screens", kScreensUsage, screens_command}};
}

}  // namespace kx::entry
