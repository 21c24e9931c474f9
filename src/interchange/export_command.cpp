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
#include "shell/batch_run.h"
#include "shell/declaration.h"
#include "shell/identifiers.h"
#include "shell/program.h"
#include "store/folders.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx::interchange {

const char* const kExportUsage =
    "Usage: korvex export [--folder DIR] [--to DIR] [--dir PROGRAM] (CPF ... | --all)\n"
    "Sends declarations of a folder (default: the terminal's current folder) into the\n"
    "authority program's data folder (default: the one the terminal is set to), as the\n"
    "sending items of the menu do. Runs as terminal TERMINAL (else 00). Questions are\n"
    "answered No: a declaration with a negative cash balance or already delivered is\n"
    "skipped; a blank municipality or occupation is told in a line and sent as it is.\n"
    "One line per contributor: CPF, name, exported/skipped/failed, message.\n"
    "PROGRAM is the program folder (else KVHOME, else the current folder).\n"
    "Exit status: 0 when every one was exported, 1 otherwise, 2 on bad usage, without an\n"
    "authority folder that can be used (a drive not mapped, a folder missing) or in a\n"
    "program folder the program never started in.\n";

int export_command(CommandIo& io, std::span<const std::string> args) {
  std::string folder, to, dir;
  std::vector<std::string> cpfs;
  bool all = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--all") {
      all = true;
    } else if (a == "--folder" || a == "--to" || a == "--dir") {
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
  if (all == !cpfs.empty()) throw CommandError{"give the CPFs to send, or --all"};
  use_program_folder(dir);
  int status = 0;
  const int ran = run_batch(io, "export", [&](Session& s) {
    if (auto refused = start_batch(s, io, "export", folder)) return *refused;
    Vars& v = s.vars();
    if (!to.empty()) v.set("LOCIRPF", Value(BAR_DIR(to)));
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
    Area* master = s.part<WorkAreas>().area(table::Contributors);
    if (!master && abertura(s, table::Contributors).ok()) master = s.part<WorkAreas>().area(table::Contributors);
    if (!master) return 1;
    struct Row {
      std::string cpf, name, open_at;
    };
    std::vector<Row> rows;
    for (Status st = master->go_top(); st.ok() && !master->eof(); st = master->skip()) {
      Row r{trim(master->get("CPF")->text()), trim(master->get("NOMECONTR")->text()),
            trim(master->get("NUSUAT")->text())};
      if (all || std::find(cpfs.begin(), cpfs.end(), r.cpf) != cpfs.end()) rows.push_back(std::move(r));
    }
    for (const std::string& c : cpfs)
      if (std::none_of(rows.begin(), rows.end(), [&](const Row& r) { return r.cpf == c; }))
        rows.push_back({c, "", ""});
    begin_declarations(s);
    v.set("OPCAO_1", Value(65));  // a line per contributor, not a box
    ExportReport last;
    DeclarationParts& parts = s.part<DeclarationParts>();
    parts.add(part::kSend, [&last](Session& x) { last = prepara(x, Incomplete::Note); });
    for (const Row& r : rows) {
      last = ExportReport{ExportResult::Failed, "not loaded"};
      const bool here = send_contributor(s, r.cpf);
      if (!here && r.name.empty()) last.message = "not in the folder";
      std::string note = last.message;
      if (!r.open_at.empty() && r.open_at != v.c("NUSU") && last.result == ExportResult::Exported)
        note += " (open at terminal " + r.open_at + ": its saved data were sent)";
      const char* word = last.result == ExportResult::Exported ? "exported"
                         : last.result == ExportResult::Skipped ? "skipped"
                                                                : "failed";
      if (last.result != ExportResult::Exported) status = 1;
      io.out << trim(CONTAPONTO(r.cpf)) << '\t' << cp850::to_utf8(r.name) << '\t' << word << '\t'
             << cp850::to_utf8(note) << '\n';
    }
    end_declarations(s);
    return status;
  });
  return ran == 0 ? status : ran;
}

std::vector<Command> commands() {
  return {{"export", "sends declarations into the authority program's folder", kExportUsage, export_command}};
}

}  // namespace kx::interchange
