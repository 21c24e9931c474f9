// korvex markers: the contributors of a folder marked as open on a
// terminal, and the clearing of the marks their terminals left behind.
#include <ostream>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/system_clock.h"
#include "shell/markers_command.h"
#include "shell/session_vars.h"
#include "store/declaration_copy.h"
#include "store/folders.h"

namespace kx {

// Each output column named in the second line of this text matches a field printed for every mark
// further down.
const char* const kMarkersUsage =
    "Usage: korvex markers FOLDER [--clear-stale] [--dir PROGRAM]\n"
    "Lists the contributors of the declarations folder FOLDER marked as open on a terminal:\n"
    "CPF, name, terminal, whether that terminal is running and whether it has a save pending.\n"
    "--clear-stale clears the marks of terminals that are not running and have no save\n"
    "pending. PROGRAM is the program folder (else KVHOME, else the current folder).\n";

int markers_command(CommandIo& io, std::span<const std::string> args) {
  using namespace kx::literals;
  std::string folder, program;
  bool clear = false;
  // Options may come before or after the folder. The first argument without "--" is the folder,
  // and any further one is refused. The folder and the --dir value are turned from UTF-8 into
  // CP850 here, and back into UTF-8 whenever they are printed.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--clear-stale") clear = true;
    else if (args[i] == "--dir") {
      if (i + 1 >= args.size()) throw CommandError{"--dir takes a folder"};
      program = cp850::from_utf8(args[++i]);
    } else if (args[i].starts_with("--")) throw CommandError{"unknown option " + args[i]};
    else if (folder.empty()) folder = cp850::from_utf8(args[i]);
    else throw CommandError{"one folder is required"};
  }
  if (folder.empty()) throw CommandError{"the declarations folder is required"};
  Os& os = posix_os();
  if (program.empty()) {
    auto home = os.env("KVHOME");
    auto cwd = os.current_dir();
    // The program folder falls back in order. A KVHOME that is set but empty counts as unset, so
    // the current folder is used, and "." is used only when the current folder cannot be read.
    program = home && !home->empty() ? *home : cwd.ok() ? *cwd : std::string(".");
  }
  // A missing declarations folder goes through command_failed, while a missing program folder
  // returns 2 directly below.
  if (!folder_exists(os, folder)) return command_failed(io, "markers", "no such folder: " + cp850::to_utf8(folder));
  // Whether a terminal runs is read from its folder list in the program
  // folder: elsewhere every terminal would look stopped and its marks stale.
  if (!is_program_folder(os, BAR_FORA(program))) {
    io.err << "korvex markers: " << cp850::to_utf8(S("pasta do programa não encontrada: use --dir ou KVHOME"_cp))
           << '\n';
    return 2;
  }
  SystemClock clock(os);
  Session s(os, clock);
  declare_program_variables(s);
  // list_marks and clear_stale_marks read their folders from these session variables, so all three
  // must be set first. ARQDEF and LOCTRAB both take the program folder, and LOCARQ takes the
  // declarations folder.
  s.vars().set("ARQDEF", Value(BAR_DIR(BAR_FORA(program))));
  s.vars().set("LOCARQ", Value(BAR_DIR(BAR_FORA(folder))));
  s.vars().set("LOCTRAB", Value(BAR_DIR(BAR_FORA(program))));
  auto marks = list_marks(s);
  if (!marks.ok()) return command_failed(io, "markers", cp850::to_utf8(marks.status().message()));
  // Each mark prints on one line, for example "CPF  NAME  terminal 3  not running, save pending".
  for (const MarkedContributor& m : *marks)
    io.out << m.cpf << "  " << cp850::to_utf8(m.name) << "  terminal " << m.terminal << "  "
           << (m.running ? "running" : "not running") << (m.pending ? ", save pending" : "") << '\n';
  // An empty list still reaches the clearing below when --clear-stale was given.
  if (marks->empty()) io.out << "no contributor is marked as open\n";
  // The list is printed before clearing, so it still shows the marks that are about to be cleared.
  // The count reported is the size of the list clear_stale_marks returns.
  if (clear) {
    auto cleared = clear_stale_marks(s);
    if (!cleared.ok()) return command_failed(io, "markers", cp850::to_utf8(cleared.status().message()));
    io.out << cleared->size() << " stale mark(s) cleared\n";
  }
  return 0;
}

}  // namespace kx
