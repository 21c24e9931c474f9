// korvex export: declarations of a folder sent into the authority program's
// folder without a terminal, each loaded as send mode loads it.
#include <ostream>

#include "interchange/export.h"
#include "interchange/install.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/os/system_clock.h"
#include "shell/batch_run.h"
#include "shell/declaration.h"
#include "shell/identifiers.h"
#include "shell/program.h"
#include "store/field_values.h"
#include "store/folders.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx::interchange {

// Help text registered with the command in commands(); the per-contributor line format and the
// exit codes 0, 1 and 2 set by export_on must stay as it describes them.
const char* const kExportUsage =
    "Usage: korvex export [--folder DIR] [--to DIR] [--dir PROGRAM] (CPF ... | --all)\n"
    "Sends declarations of a folder (default: the terminal's current folder) into the\n"
    "authority program's data folder (default: the one the terminal is set to), as the\n"
    "sending items of the menu do. Runs as terminal TERMINAL (else 00). Questions are\n"
    "answered No: a declaration with a negative cash balance or already delivered is\n"
    "skipped; a blank municipality or occupation is told in a line and sent as it is.\n"
    "One line per contributor: CPF, name, exported/skipped/failed, message.\n"
    "PROGRAM is the program folder (else KVHOME, else the current folder).\n"
    "A folder missing or a disk full midway is said once; the contributors not tried are\n"
    "listed as skipped and nothing is left in the authority folder for one not sent.\n"
    "Exit status: 0 when every one was exported, 1 otherwise, 2 on bad usage, without an\n"
    "authority folder that can be used (a drive not mapped, a folder missing, a full disk)\n"
    "or in a program folder the program never started in.\n";

namespace {

// Why no other contributor can be sent after `r` failed: the authority
// folder gone or out of reach, or a full disk; "" when the failure was the
// contributor's own.
std::string stop_cause(Session& s, const ExportReport& r) {
  // An exported or skipped contributor never stops the run; only a Failed report is looked at
  // further.
  if (r.result != ExportResult::Failed) return "";
  // The folder is resolved again after the failure, so a drive unmapped or a folder removed during
  // the run stops the command whatever the failure's own code says.
  const AuthorityFolder where = authority_folder_path(s);
  const std::string authority = "the authority program folder " + cp850::to_utf8(s.vars().c("LOCIRPF"));
  if (!where.cause.empty()) return authority + " cannot be used: " + cp850::to_utf8(where.cause);
  // With the folder still reachable, any failure but a full disk counts as the contributor's own,
  // and the loop goes on to the next one.
  if (r.failure.code() != StatusCode::NoSpace) return "";
  // A status is rebuilt from the code and OS error alone, so its message gives the full-disk
  // wording without the file's path.
  const std::string full = Status(r.failure.code(), "", "", r.failure.os_error()).message();  // "disco cheio (ENOSPC)"
  // A full disk under the authority folder names that folder; a full disk anywhere else names the
  // folder of the path that failed.
  if (r.failure.path().starts_with(where.path)) return authority + " cannot be used: " + full;
  return "the folder " + cp850::to_utf8(folder_of(r.failure.path())) + " cannot be written: " + full;
}

}  // namespace

// Parses the arguments and then runs one batch session that sends each chosen contributor.
// `status` is set inside the lambda: 1 when any line is not exported, 2 when the command stops or
// cannot start. A CPF argument must be exactly 11 digits, such as 12345678901.
int export_on(CommandIo& io, std::span<const std::string> args, Os& os, Clock& clock) {
  std::string folder, to, dir;
  std::vector<std::string> cpfs;
  bool all = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--all") {
      all = true;
    } else if (a == "--folder" || a == "--to" || a == "--dir") {
      // An option given last without its value is a usage error rather than being ignored.
      if (i + 1 >= args.size()) throw CommandError{a + " takes a folder"};
      (a == "--folder" ? folder : a == "--to" ? to : dir) = cp850::from_utf8(args[++i]);
    } else if (a.starts_with("--")) {
      throw CommandError{"unknown option " + a};
    } else {
      if (a.size() != 11 || a.find_first_not_of("0123456789") != std::string::npos)
        throw CommandError{"not a CPF (11 digits): " + a};
      cpfs.push_back(a);
    }
  }
  // Exactly one of --all or a CPF list is accepted; giving both, or neither, is rejected.
  if (all == !cpfs.empty()) throw CommandError{"give the CPFs to send, or --all"};
  // The program folder is chosen before run_batch so that the session starts in it.
  use_program_folder(dir);
  int status = 0;
  const int ran = run_batch(io, "export", [&](Session& s) {
    // When start_batch refuses (for example, the folder cannot be opened), its code is returned
    // and no contributor is tried.
    if (auto refused = start_batch(s, io, "export", folder)) return *refused;
    Vars& v = s.vars();
    // --to replaces LOCIRPF in the session's variables before anything reads it.
    if (!to.empty()) v.set("LOCIRPF", Value(BAR_DIR(to)));
    // Both checks run before any contributor, so an unusable authority folder ends with 2 and
    // sends nothing.
    if (trim(v.c("LOCIRPF")).empty()) {
      io.err << "korvex export: no authority program folder (set it with the menu's item, or give --to)\n";
      status = 2;
      return 2;
    }
    if (const AuthorityFolder where = authority_folder_path(s); !where.cause.empty()) {
      io.err << "korvex export: the authority program folder " << cp850::to_utf8(v.c("LOCIRPF"))
             << " cannot be used: " << cp850::to_utf8(where.cause) << "\n";
      status = 2;
      return 2;
    }
    // The contributors table may not be open yet; it is opened once through abertura, and 1 is
    // returned if it still cannot be had.
    Area* master = s.part<WorkAreas>().area(table::Contributors);
    if (!master && abertura(s, table::Contributors).ok()) master = s.part<WorkAreas>().area(table::Contributors);
    if (!master) return 1;
    struct Row {
      std::string cpf, name, open_at;
    };
    std::vector<Row> rows;
    // The walk stops on the first failed move as well as at the end of the table.
    for (Status st = master->go_top(); st.ok() && !master->eof(); st = master->skip()) {
      Row r{trim(text_field(*master, "CPF")), trim(text_field(*master, "NOMECONTR")),
            trim(text_field(*master, "NUSUAT"))};
      if (all || std::find(cpfs.begin(), cpfs.end(), r.cpf) != cpfs.end()) rows.push_back(std::move(r));
    }
    // A CPF asked for but not in the table still gets a row with no name, so every requested CPF
    // gets its line; its load then fails and the line says "not in the folder".
    for (const std::string& c : cpfs)
      if (std::none_of(rows.begin(), rows.end(), [&](const Row& r) { return r.cpf == c; }))
        rows.push_back({c, "", ""});
    begin_declarations(s);
    v.set("OPCAO_1", Value(65));  // a line per contributor, not a box
    ExportReport last;
    DeclarationParts& parts = s.part<DeclarationParts>();
    // The send part stores prepara's report in `last`. Note mode tells a blank identification in a
    // line instead of asking a question that a batch would refuse.
    parts.add(part::kSend, [&last](Session& x) { last = prepara(x, Incomplete::Note); });
    // Every contributor gets its line; a refusal or a failure of its own goes
    // on to the next one, only a folder that cannot take any more stops.
    std::string stopped;
    // Once `stopped` is set, each remaining row prints a skipped line without being tried.
    for (const Row& r : rows) {
      const std::string cpf = trim(CONTAPONTO(r.cpf));
      if (!stopped.empty()) {
        io.out << cpf << '\t' << cp850::to_utf8(r.name) << "\tskipped\tnot tried (the command stopped)\n";
        continue;
      }
      batch_unit(s, "CPF " + cpf);
      // The default report is a failure, so a contributor whose send part never runs (not loaded)
      // still gets a failed line.
      last = ExportReport{ExportResult::Failed, "not loaded", {}};
      const bool here = send_contributor(s, r.cpf);
      if (!here && r.name.empty()) last.message = "not in the folder";
      std::string note = last.message;
      if (!last.failure.ok()) note += " (" + last.failure.message() + ")";
      // NUSUAT differing from this session's NUSU means the record is open at another terminal, so
      // the export used its saved data.
      if (!r.open_at.empty() && r.open_at != v.c("NUSU") && last.result == ExportResult::Exported)
        note += " (open at terminal " + r.open_at + ": its saved data were sent)";
      const char* word = last.result == ExportResult::Exported ? "exported"
                         : last.result == ExportResult::Skipped ? "skipped"
                                                                : "failed";
      if (last.result != ExportResult::Exported) status = 1;
      io.out << cpf << '\t' << cp850::to_utf8(r.name) << '\t' << word << '\t' << cp850::to_utf8(note) << '\n';
      // This is computed after the line is printed, so the contributor that stops the run still
      // gets its own line first.
      stopped = stop_cause(s, last);
    }
    end_declarations(s);
    batch_unit(s, "");
    // A stop forces exit status 2 even when every line before it was exported.
    if (!stopped.empty()) {
      io.err << "korvex export: " << stopped << '\n';
      status = 2;
    }
    return status;
  }, os, clock);
  // A non-zero result from run_batch itself takes precedence over the status set inside the
  // session.
  return ran == 0 ? status : ran;
}

// Entry point that uses the real OS and clock; export_on takes both as parameters so that a caller
// can pass others.
int export_command(CommandIo& io, std::span<const std::string> args) {
  Os& os = posix_os();
  SystemClock clock(os);
  return export_on(io, args, os, clock);
}

// The one command this file registers, with its usage text.
std::vector<Command> commands() {
  return {{"export", "sends declarations into the authority program's folder", kExportUsage, export_command}};
}

}  // namespace kx::interchange
