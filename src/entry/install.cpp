#include "entry/install.h"

#include "entry/checks.h"
#include "entry/lists.h"
#include "shell/subsystems.h"

namespace kx::entry {

void register_entry() {
  subsystems().installers.push_back([](Session& s) {
    register_entry_checks(s);
    install_list_screens(s);
    register_list_actions(s);
  });
}

}  // namespace kx::entry

namespace kx::entry {

std::vector<Command> commands() {
  return {{"lists", "prints and checks the catalogue of record lists", kListsUsage, lists_command}};
}

}  // namespace kx::entry
