/*
 * Runs `korvex ref`. Options may appear anywhere on the line, and the remaining words form the
 * verb and its operands. The program folder is resolved once, and each verb hands its work to the
 * store layer: list_reference_tables, refresh_reference, import_reference or export_reference. Bad
 * arguments throw CommandError. Store failures go through command_failed and return its code. Only
 * refresh and import, the verbs that write into the folder, check that it is a program folder.
 */
#include "shell/ref_command.h"

#include <iomanip>
#include <ostream>

#include "platform/core/cp850.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "store/folders.h"
#include "store/reference_tables.h"
#include "store/xbase/table.h"

namespace kx {

// Help text for the command; its option and verb names must match the parsing in ref_command.
const char* const kRefUsage =
    "Usage: korvex ref list [--dir DIR]\n"
    "       korvex ref refresh [TABLE] [--force] [--dir DIR]\n"
    "       korvex ref import TABLE FILE.csv [--overwrite] [--dir DIR]\n"
    "       korvex ref export TABLE FILE.csv [--shipped] [--dir DIR]\n"
    "The reference tables of the program folder (DIR, else KVHOME, else the current folder).\n"
    "  list     each table: file, rows, where its rows came from, reference year\n"
    "  refresh  creates the missing tables and rewrites the delivered read-only ones;\n"
    "           a table loaded by import is kept unless --force; UFIRM, LisErro, CONTAS\n"
    "           and STATUS hold the office's rows and are never rewritten (the delivered\n"
    "           rows they lack are listed)\n"
    "  import   loads a CSV file (layout: docs/reference-data.md); the whole file is\n"
    "           checked first and a bad line is refused with its number, changing nothing.\n"
    "           UFIRM, LisErro, CONTAS and STATUS are merged by key (new keys added,\n"
    "           differing rows listed and kept unless --overwrite); other tables are\n"
    "           replaced whole, which needs them closed on every terminal\n"
    "  export   writes a table (or with --shipped the delivered rows) in the import layout\n"
    "TABLE is the file name (TABMUNI) or the table number (64). Example:\n"
    "  korvex ref import TABMUNI municipios.csv     (header: NOMEMUNI,UNIFED,NROMUNI)\n";

namespace {

// Order: --dir as given, then KVHOME only when it names an existing folder, then the current
// folder, or "." when that cannot be read. The --dir folder is not checked here; ref_command
// checks whatever comes back.
std::string program_folder(Os& os, const std::string& dir) {
  if (!dir.empty()) return BAR_FORA(dir);
  if (auto home = os.env("KVHOME"); home && !home->empty() && folder_exists(os, BAR_FORA(*home)))
    return BAR_FORA(*home);
  auto cwd = os.current_dir();
  return cwd.ok() ? BAR_FORA(*cwd) : std::string(".");
}

// Writing into a folder that was never a program folder (the current
// folder by mistake) is refused unless the folder was named with --dir.
Status program_folder_check(Os& os, const std::string& folder, const std::string& dir) {
  // Naming the folder with --dir skips the DEFINE.DBF test, so an empty folder can still be filled
  // on purpose.
  if (!dir.empty() || is_program_folder(os, folder))
    return Status();
  return Status(StatusCode::NotFound, "", folder, 0,
                "not a program folder (no DEFINE.DBF): start korvex there first, or name it with --dir");
}

int table_arg(const std::string& name) {
  // The name is converted to cp850 before the lookup. A result of 0 means no reference table
  // matched.
  const int n = reference_table_named(cp850::from_utf8(name));
  if (n == 0) throw CommandError{"not a reference table: " + name + " (see 'korvex ref list')"};
  return n;
}

}  // namespace

int ref_command(Os& os, CommandIo& io, std::span<const std::string> args) {
  std::string dir;
  bool force = false, overwrite = false, shipped = false;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dir") {
      // --dir always takes the next argument as its folder, even when that argument starts with
      // "--".
      if (i + 1 >= args.size()) throw CommandError{"--dir takes a folder"};
      dir = cp850::from_utf8(args[++i]);
    } else if (a == "--force") {
      force = true;
    } else if (a == "--overwrite") {
      overwrite = true;
    } else if (a == "--shipped") {
      shipped = true;
    } else if (a.starts_with("--")) {
      throw CommandError{"unknown option " + a};
    } else {
      words.push_back(a);
    }
  }
  // words[0] is the verb. This check also makes words.size() - 1 in `wants` safe from underflow.
  if (words.empty()) throw CommandError{"list, refresh, import or export is required"};
  const std::string verb = words[0];
  const std::string folder = program_folder(os, dir);
  // Checked before the verb is validated, so a missing folder is reported even for an unknown
  // verb.
  if (!folder_exists(os, folder)) return command_failed(io, "ref", "no such folder: " + cp850::to_utf8(folder));
  auto wants = [&](std::size_t min, std::size_t max) {
    // Counts the operands after the verb: "import TABMUNI x.csv" has 2, which meets wants(2, 2).
    if (words.size() - 1 < min || words.size() - 1 > max) throw CommandError{"wrong arguments for " + verb};
  };
  const Date today = today_of(os);
  RefOptions options;
  options.force = force;
  options.overwrite = overwrite;
  std::vector<std::string> report;
  // The report lines collected by the store call are printed before any failure, so the rows
  // handled before an error are still shown.
  auto finish = [&](const Status& st) {
    for (const std::string& line : report) io.out << line << '\n';
    return st.ok() ? 0 : command_failed(io, "ref " + verb, cp850::to_utf8(st.message()));
  };
  if (verb == "list") {
    wants(0, 0);
    io.out << std::left << std::setw(4) << "No" << std::setw(14) << "File" << std::right << std::setw(7) << "Rows"
           << "  " << std::left << std::setw(6) << "Year" << "Origin\n";
    for (const RefListing& l : list_reference_tables(os, folder)) {
      // A table with no row count prints "-", and a year of 0 also prints "-".
      io.out << std::left << std::setw(4) << l.table << std::setw(14) << l.file << std::right << std::setw(7)
             << (l.rows ? std::to_string(*l.rows) : std::string("-")) << "  " << std::left << std::setw(6)
             << (l.year ? std::to_string(l.year) : std::string("-")) << cp850::to_utf8(l.origin) << '\n';
    }
    return 0;
  }
  if (verb == "refresh") {
    wants(0, 1);
    // Table 0 stands for "no table named" and is passed on to refresh_reference that way.
    const int table = words.size() > 1 ? table_arg(words[1]) : 0;
    // The table name is validated before the folder check, so an unknown table is reported first.
    if (Status st = program_folder_check(os, folder, dir); !st.ok()) return finish(st);
    return finish(refresh_reference(os, folder, table, options, today, report));
  }
  if (verb == "import") {
    wants(2, 2);
    const int table = table_arg(words[1]);
    // The CSV file is read before the folder check. A read failure is reported straight away, with
    // no report lines.
    auto bytes = read_file(os, cp850::from_utf8(words[2]));
    if (!bytes.ok()) return command_failed(io, "ref import", cp850::to_utf8(bytes.status().message()));
    if (Status st = program_folder_check(os, folder, dir); !st.ok()) return finish(st);
    return finish(import_reference(os, folder, table, *bytes, cp850::from_utf8(words[2]), options, today, report));
  }
  if (verb == "export") {
    wants(2, 2);
    const int table = table_arg(words[1]);
    // Export only reads, so it has no program-folder check; `shipped` selects the delivered rows.
    auto csv = export_reference(os, folder, table, shipped);
    if (!csv.ok()) return command_failed(io, "ref export", cp850::to_utf8(csv.status().message()));
    if (Status st = replace_file(os, cp850::from_utf8(words[2]), *csv); !st.ok())
      return command_failed(io, "ref export", cp850::to_utf8(st.message()));
    return 0;
  }
  // Reached only by a verb other than the four handled above.
  throw CommandError{"unknown subcommand " + verb};
}

}  // namespace kx
