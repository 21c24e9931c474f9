/*
 * Dispatches the command line. With no arguments or a first argument of digits only, it starts the
 * interactive program with that terminal text. `--help` and `--version` are answered directly, and
 * any other first word must name one of the given commands. For a command, run_cli takes the first
 * `--verbose` out into CommandIo and answers a `--help` anywhere with the command's usage text.
 * Otherwise it runs the command and turns a thrown CommandError into a status-2 line naming the
 * command. option_value and command_failed are helpers that commands call to read an option's
 * value and to report a failure with status 1.
 */
#include "shell/cli.h"

#include <algorithm>
#include <ostream>

#include "platform/core/cp850.h"
#include "version.h"

namespace kx {
namespace {

// An empty argument is not digits, so it goes on to the command lookup instead of starting a
// terminal.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void print_help(std::ostream& out, const std::vector<Command>& commands) {
  out << "Usage: korvex [TERMINAL]\n"
         "       korvex <command> [options]\n"
         "       korvex --help | --version\n\n"
         "Starts KORVEX on terminal number TERMINAL (two digits, default 00 or the\n"
         "TERMINAL environment variable). KVHOME names the program folder.\n";
  if (!commands.empty()) {
    out << "\nCommands:\n";
    for (const auto& c : commands) {
      if (c.summary.empty()) continue;  // a command for the tests only
      out << "  " << c.name;
      // Pads the name to 12 columns so the summaries line up: "transform" (9 characters) gets 3
      // spaces, while a name of 12 or more gets none and touches its summary.
      for (std::size_t i = c.name.size(); i < 12; ++i) out << ' ';
      out << c.summary << '\n';
    }
    out << "\nRun 'korvex <command> --help' for a command's options. Every command takes\n"
           "--verbose: the progress of the program's tables is written on stderr too.\n";
  }
}

}  // namespace

std::string option_value(std::span<const std::string> args, std::size_t& i) {
  // `i` indexes the option itself, so an option in the last place has no value. On success `i` is
  // left on the value, and the caller's loop increment steps past it.
  if (i + 1 >= args.size()) throw CommandError{args[i] + " takes a value"};
  return cp850::from_utf8(args[++i]);
}

int command_failed(CommandIo& io, std::string_view command, std::string_view message) {
  io.err << "korvex " << command << ": " << message << '\n';
  return 1;
}

int run_cli(const std::vector<std::string>& args, const std::vector<Command>& commands,
            const StartProgram& start, CommandIo io) {
  if (args.empty()) return start(io, "");
  const std::string& first = args.front();
  if (first == "--help" || first == "-h" || first == "help") {
    print_help(io.out, commands);
    return 0;
  }
  if (first == "--version" || first == "-V") {
    io.out << "korvex " << kVersion << '\n';
    return 0;
  }
  // A terminal number must stand alone: "korvex 03 x" is a usage error with status 2.
  if (all_digits(first)) {
    if (args.size() > 1) {
      io.err << "korvex: unexpected argument '" << args[1] << "' (see 'korvex --help')\n";
      return 2;
    }
    return start(io, first);
  }
  auto it = std::find_if(commands.begin(), commands.end(),
                         [&](const Command& c) { return c.name == first; });
  if (it == commands.end()) {
    io.err << "korvex: unknown command or option '" << first << "' (see 'korvex --help')\n";
    return 2;
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  // Only the first `--verbose` is removed; a second one stays in `rest` and reaches the command.
  if (auto v = std::find(rest.begin(), rest.end(), "--verbose"); v != rest.end()) {
    io.verbose = true;
    rest.erase(v);
  }
  // `--help` anywhere among the remaining arguments wins before the command parses anything, even
  // after a bad option.
  if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
    io.out << it->usage;
    // Usage texts without a trailing newline get one, so the shell prompt starts on its own line.
    if (!it->usage.empty() && it->usage.back() != '\n') io.out << '\n';
    return 0;
  }
  try {
    return it->run(io, rest);
  } catch (const CommandError& e) {
    io.err << "korvex " << it->name << ": " << e.what << " (see 'korvex " << it->name
           << " --help')\n";
    return 2;
  }
}

}  // namespace kx
