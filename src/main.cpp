// korvex: the program a user starts, and its batch commands.
#include <iostream>
#include <string>
#include <vector>

#include "shell/cli.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "entry/install.h"
#include "tax/install.h"
#include "interchange/install.h"
#include "payments/install.h"
#include "print/install.h"
#include "version.h"

namespace {

// korvex without a command: the program on the terminal, the optional
// argument being the terminal number.
int start_program(kx::CommandIo& io, const std::string& terminal) { return kx::korvex_main(io, terminal); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The layers above the shell join the program.
  kx::entry::register_entry();
  kx::tax::register_computation();
  kx::interchange::register_interchange();
  kx::payments::register_payments();
  kx::print::register_printing();
  std::vector<kx::Command> commands = kx::batch_commands();
  for (const kx::Command& c : kx::entry::commands()) commands.push_back(c);
  for (const kx::Command& c : kx::tax::commands()) commands.push_back(c);
  for (const kx::Command& c : kx::interchange::commands()) commands.push_back(c);
  for (const kx::Command& c : kx::print::commands()) commands.push_back(c);
  return kx::run_cli(args, commands, start_program, kx::CommandIo{std::cout, std::cerr});
}
