/*
 * Builds the list of batch commands that run_cli dispatches to, and defines two of them. transform
 * shows a value through a picture, and dbf dumps or checks one table file. Arguments arrive as
 * UTF-8 and are turned into CP850 before use, and the text they produce is turned back into UTF-8
 * on output.
 */
#include "shell/commands.h"
#include "shell/backup_command.h"

#include <ostream>

#include "platform/core/cp850.h"
#include "platform/core/date.h"
#include "platform/core/decimal.h"
#include "platform/core/picture.h"
#include "shell/demo.h"
#include "shell/demo_folder.h"
#include "shell/load_worker.h"
#include "shell/markers_command.h"
#include "shell/ref_command.h"
#include "store/opening.h"
#include "store/xbase/dbf_tool.h"

namespace kx {
namespace {

// korvex transform [--type C|N|D|L] PICTURE VALUE: the shown text of a value.
int transform_command(CommandIo& io, std::span<const std::string> args) {
  // Without `--type` the value is shown as text.
  char type = 'C';
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--type") {
      // `--type` must be followed by exactly one of the upper-case letters; "--type n" or a
      // missing value is a usage error.
      if (i + 1 >= args.size() || args[i + 1].size() != 1 ||
          std::string_view("CNDL").find(args[i + 1][0]) == std::string_view::npos)
        throw CommandError{"--type takes one of C, N, D, L"};
      // The pre-increment moves `i` onto the letter, so the loop then steps past it.
      type = args[++i][0];
    } else {
      rest.push_back(args[i]);
    }
  }
  // Options may appear anywhere; the two other arguments are the picture and the value, in that
  // order, and any other count is a usage error with status 2.
  if (rest.size() != 2) throw CommandError{"a picture and a value are required"};
  const std::string picture = cp850::from_utf8(rest[0]);
  const std::string text = cp850::from_utf8(rest[1]);
  Value value;
  switch (type) {
    case 'N': {
      auto n = Decimal::parse(text);
      // The message quotes the argument as typed (UTF-8), not the converted text.
      if (!n) return command_failed(io, "transform", "not a number: " + rest[1]);
      value = *n;
      break;
    }
    case 'D': {
      auto d = Date::parse_dmy(text);
      if (!d) return command_failed(io, "transform", "not a date (dd/mm/yyyy): " + rest[1]);
      value = *d;
      break;
    }
    case 'L':
      // Only "T", "S", "Y" and ".T." are true; anything else, including a lower-case "t", is
      // false.
      value = Value(text == "T" || text == "S" || text == "Y" || text == ".T.");
      break;
    default:
      value = Value(text);
  }
  // transform works in CP850, so its result is converted back for the terminal.
  io.out << cp850::to_utf8(transform(value, picture)) << '\n';
  return 0;
}

// korvex dbf FILE [--check]: a table as text, or its validation.
int dbf_command(CommandIo& io, std::span<const std::string> args) {
  bool check = false;
  std::vector<std::string> files;
  // Any argument other than `--check` counts as a file, so a misspelt option becomes a second file
  // and a usage error.
  for (const std::string& a : args) {
    if (a == "--check") check = true;
    else files.push_back(a);
  }
  if (files.size() != 1) throw CommandError{"one table file is required"};
  const std::string path = cp850::from_utf8(files[0]);
  // The check also gets the index files declared for the table's path, so they are validated with
  // it.
  return check ? dbf_check(posix_os(), path, io.out, io.err, declared_index_files(path))
               : dbf_dump(posix_os(), path, io.out, io.err);
}

}  // namespace

const std::vector<Command>& batch_commands() {
  // A function-local static, built once on the first call; the returned reference stays valid for
  // the rest of the program.
  static const std::vector<Command> commands = {
      {"transform", "shows a value through a picture",
       "Usage: korvex transform [--type C|N|D|L] PICTURE VALUE\n"
       "Prints VALUE as the picture shows it, e.g.\n"
       "  korvex transform --type N \"@Ez 999,999,999.99\" 1234.5\n"
       "Numbers use '.' or ',' as the decimal separator; dates are dd/mm/yyyy.\n",
       transform_command},
      {"demo-windows", "shows the window layer in the terminal (menus, messages, calculator)",
       "Usage: korvex demo-windows\n"
       "Runs a small demonstration of the text windows in the terminal; Alt+R leaves.\n",
       demo_windows_command},
      {"dbf", "prints a table's structure and rows, or checks it with its index files",
       "Usage: korvex dbf FILE [--check]\n"
       "Prints the structure and the rows of a .DBF table, tab-separated (texts as UTF-8).\n"
       "With --check, validates the header, every record and memo, and the index files\n"
       "beside it (X.CDX, XB.CDX ...); exits 1 when a problem is found.\n",
       dbf_command},
      {"demo-folder", "writes a demo office with fictitious contributors", kDemoFolderUsage, demo_folder_command},
      {"markers", "lists the contributors marked as open on a terminal; clears stale marks", kMarkersUsage,
       markers_command},
      {"backup", "writes a verified archive of a folder's declaration tables", kBackupUsage, backup_command},
      {"restore", "restores a folder's declaration tables from an archive, all or nothing", kRestoreUsage,
       restore_command},
      {"ref", "lists, refreshes, imports and exports the reference tables", kRefUsage,
       [](CommandIo& io, std::span<const std::string> args) { return ref_command(posix_os(), io, args); }},
      // The office load test's terminal: no summary, so not listed.
      {"load-worker", "", kLoadWorkerUsage, load_worker_command},
  };
  return commands;
}

}  // namespace kx
