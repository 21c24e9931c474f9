/*
 * Rebuilds the index files and packs the tables of a declaration folder and of the program folder.
 * reorg deletes the existing index files of each declaration table while holding it alone and lets
 * the catalogue opening (abrearq) build them again. When the folder is the program folder, reorg
 * then packs the tables of kProgramTables one by one, and the mode decides what is reopened
 * afterwards. reindexa runs only when no other terminal is running; it deletes the scratch and
 * program-folder CDX files, then calls reorg for each present folder of the folder list with
 * ROTADOANO and LOCARQ set to that folder, restoring both at the end.
 */
#include "store/reorg.h"

#include <chrono>
#include <optional>
#include <vector>

#include "platform/core/cp850.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "store/catalog_fields.h"
#include "store/folders.h"
#include "store/xbase/index_file.h"
#include "store/notices.h"
#include "store/waits.h"
#include "store/opening.h"
#include "store/xbase/work_areas.h"
#include "store/tables.h"

namespace kx {
namespace {

// Assigns when the session already has the variable and declares it otherwise, so callers can set
// ROTADOANO and LOCARQ whether or not they exist yet.
void set_var(Session& s, std::string_view name, Value v) {
  if (s.vars().has(name)) s.vars().set(name, std::move(v));
  else s.vars().declare(name, std::move(v));
}

// The index files of declaration table n of `folder` that exist.
std::vector<std::string> existing_indexes(Os& os, const std::string& base, const CatalogEntry& e) {
  std::vector<std::string> out;
  for (const IndexSpec& spec : index_specs(e, base)) {
    // A spec without its own path stands for the index named after the table's DBF; find_path
    // keeps only the files that exist, in the form it found them.
    const std::string p = spec.path.empty() ? index_path_of(base + ".DBF") : spec.path;
    if (auto found = find_path(os, p); found.ok()) out.push_back(*found);
  }
  return out;
}

// The program-folder tables packed by the reorganisation, in order, with
// their catalogue numbers (0: not a table of the catalogue).
struct Packed {
  std::string_view name;
  int number;
};
// Packed in this order; entries numbered 0 get no index specs when opened for packing.
constexpr Packed kProgramTables[] = {
    {"PRINTS", table::PrinterModels}, {"CONFIG", table::Configuration}, {"DEFINE", table::Office},
    {"HELPTXT", table::HelpTexts}, {"HELPATXT", 0}, {"CODBENS", table::AssetCodes},
    {"CODABENS", table::OtherAssetCodes}, {"CODEPEN", table::DependentCodes}, {"CODDIVI", table::DebtCodes},
    {"DESPESA", table::PaymentCodes}, {"UFIRM", table::Selic}, {"AUXBENS", table::AssetDescriptions},
    {"AUXPAG", table::Payees}, {"LISERRO", table::CheckMessages}, {"BANCOS", table::Banks}, {"CORES", table::Colours},
    {"CONFIMP", table::PrinterSetup}, {"OCUPACAO", table::Occupations}, {"OCUPACAB", 0},
    {"CODNATUR", table::OccupationNatures}, {"TABPAIS", table::Countries}, {"STATUS", table::Statuses},
    {"TABEMBA", table::Embassies}, {"TABMUNI", table::Municipalities}, {"TABLOGR", table::StreetNames},
    {"CONTAS", table::Accounts}, {"FOLHAPG", table::IncomeStatements}, {"BOLETO", table::BankSlips},
};

// Packs one program table held alone (retried for up to 5 seconds), with
// all its index files rebuilt.  A missing file is passed over; a table in
// use is skipped and named.
void pack_program_table(Session& s, const std::string& program, const Packed& p) {
  Os& os = s.os();
  Notices& ui = store_notices(s);
  auto found = find_path(os, join_path(program, std::string(p.name) + ".DBF"));
  if (!found.ok()) return;
  std::vector<IndexSpec> specs;
  // Only catalogue tables get index specs; base strips the 4 characters of ".DBF" from the found
  // path, e.g. "C:/K/CODBENS.DBF" becomes "C:/K/CODBENS".
  if (const CatalogEntry* e = catalog_entry(p.number); e && p.number != 0) {
    std::string base = *found;
    base.resize(base.size() - 4);
    specs = index_specs(*e, base);
  }
  ui.kept("Reorganizando " + std::string(p.name));
  std::unique_ptr<Area> a;
  WaitPlan plan;
  plan.limit = std::chrono::seconds(5);
  // Retries the exclusive opening until it succeeds or 5 seconds pass; `a` holds an area only
  // after a success.
  const WaitResult got = wait_for(s, plan, [&] {
    auto opened = Area::open(os, *found, Share::Exclusive, specs);
    if (!opened.ok()) return opened.status();
    a = std::move(*opened);
    return Status();
  });
  if (got.ok()) {
    Status st = a->pack();
    // A close failure is reported only when the pack itself succeeded, so the first error is the
    // one shown.
    if (Status c = a->close(); st.ok()) st = c;
    if (!st.ok()) ui.message(st.message());
    return;
  }
  // When the wait recorded no status, nothing is shown.
  const std::optional<Status> last = got.status;
  if (last && last->code() == StatusCode::Busy)
    ui.message(std::string(p.name) + std::string(" em uso por outro terminal: não reorganizado"_cp));
  else if (last)
    ui.message(last->message());
}

}  // namespace

bool reorg(Session& s, const std::string& folder_in, ReorgMode mode) {
  Os& os = s.os();
  Notices& ui = store_notices(s);
  WorkAreas& wa = s.part<WorkAreas>();
  const std::string folder = BAR_FORA(forward_slashes(folder_in));
  // The folder list's current record, remembered so the InReindex path can return to it after
  // everything is closed; 0 when the list is not open.
  const std::uint32_t list_row = wa.area(table::FolderList) ? wa.area(table::FolderList)->recno() : 0;
  bool ok = true;

  // 1-2. Each table alone: its index files go and the opening rebuilds them
  // (packing it first, as its own index is missing).  A table in use by
  // another terminal is left as it is.
  bool any_index = false;
  // Index deletion and rebuilding run only when at least one declaration table has an index file;
  // otherwise steps 1-2 are passed over.
  for (int n = table::FirstDeclaration; n <= table::LastDeclaration; ++n)
    if (!existing_indexes(os, join_path(folder, catalog_entry(n)->file({})), *catalog_entry(n)).empty())
      any_index = true;
  if (any_index) {
    // The loop stops after the first failure on any table but Contributors, whose failure is
    // reported yet lets the others go on.
    for (int n = table::FirstDeclaration; n <= table::LastDeclaration && ok; ++n) {
      const CatalogEntry& e = *catalog_entry(n);
      const std::string base = join_path(folder, e.file({}));
      OpenSpec spec = catalog_spec(e, base, false);
      spec.progress = true;
      // A missing table still goes through abrearq, with its result ignored, and its area is
      // closed again.
      if (!file_exists(os, base + ".DBF")) {
        (void)abrearq(s, spec);
        (void)wa.close(n);
        continue;
      }
      {
        auto alone = Table::open(os, base + ".DBF", Share::Exclusive);
        if (!alone.ok()) {
          if (alone.status().code() == StatusCode::Busy)
            ui.message(e.file({}) + std::string(" em uso por outro terminal: não reorganizado"_cp));
          else
            ui.message(alone.status().message());
          if (n != table::Contributors) ok = false;
          continue;
        }
        for (const auto& p : existing_indexes(os, base, e))
          if (Status st = delete_file(os, p); !st.ok()) ui.message(st.message());
      }
      if (Status st = abrearq(s, spec); !st.ok()) {
        ui.message(st.message());
        if (n != table::Contributors) ok = false;
      }
      (void)wa.close(n);
    }
  }
  // 3.
  if (mode == ReorgMode::OnExit) {
    (void)wa.close_all();
    return ok;
  }
  // 4. The program folder's own tables.
  const std::string program = folder_path(s, Folder::Program);
  // Program tables are packed only when the folder being reorganised is the program folder itself.
  if (!same_folder(folder, program)) return ok;
  (void)wa.close_all();
  for (const Packed& p : kProgramTables) pack_program_table(s, program, p);
  ui.close_kept();
  // 5.
  if (mode == ReorgMode::InReindex) {
    // InReindex leaves only the folder list open, back on the remembered record; reindexa reopens
    // the rest once all folders are done.
    if (open_folder_list(s).ok() && list_row != 0) (void)wa.area(table::FolderList)->go_to(list_row);
    return ok;
  }
  (void)wa.close_all();
  // Other modes reopen everything and change to LOCARQ; a failure of either makes the result
  // false.
  if (Status st = open_everything(s, true); !st.ok()) {
    ui.message(st.message());
    ok = false;
  }
  if (!mudadir(s, store_var(s, "LOCARQ")).ok()) ok = false;
  return ok;
}

bool reindexa(Session& s) {
  Os& os = s.os();
  Notices& ui = store_notices(s);
  WorkAreas& wa = s.part<WorkAreas>();
  // 1.
  if (!ui.ask({std::string("Esta opção refará todos arquivos índices (CDX)."_cp),
               std::string("Operação recomendada a ser feita após uma queda"_cp),
               std::string("da energia ou quando arquivos forem copiados de"_cp),
               "um equipamento para outro. Se em rede saia do  ",
               "programa em todos os terminais."}))
    return false;
  // Another running terminal would keep writing to the files deleted here.
  if (auto running = running_terminals(s); !running.empty()) {
    std::string list;
    for (const auto& t : running) list += (list.empty() ? "" : ", ") + t;
    ui.message("Terminal " + list + std::string(" ainda usa o programa. Saia do programa em todos os terminais."_cp));
    return false;
  }
  // The folders of the list, read before everything is closed.
  std::vector<std::string> folders;
  // The list is read now because closing all areas below would lose it; rows whose DIRETOR cannot
  // be read are skipped.
  if (Area* list = wa.area(table::FolderList))
    for (Status st = list->go_top(); st.ok() && !list->eof(); st = list->skip())
      if (auto v = list->get("DIRETOR"); v.ok()) folders.push_back(rtrim(v->text()));
  // The current values are kept to be restored after the loop sets them for each folder.
  const std::string in_hand = store_var(s, "ROTADOANO"), loc = store_var(s, "LOCARQ");
  // 2. (The openings from here on show their progress.)
  (void)wa.close_all();
  // 3.
  const std::string work = folder_path(s, Folder::Work), program = folder_path(s, Folder::Program);
  // An empty folder path means the current directory.
  if (auto tmp = list_matching(os, work.empty() ? "." : work, "tmp_*.*"); tmp.ok())
    for (const auto& name : *tmp) (void)delete_file(os, join_path(work, name));
  if (auto cdx = list_matching(os, program.empty() ? "." : program, "*.cdx"); cdx.ok())
    for (const auto& name : *cdx) (void)delete_file(os, join_path(program, name));
  // 4.
  bool ok = true;
  // Folders that are not Present are passed over; a failed reorg makes the result false but the
  // remaining folders still run.
  for (const auto& f : folders)
    if (folder_state(s, f) == FolderState::Present) {
      set_var(s, "ROTADOANO", Value(f));
      // LOCARQ gets the folder in the form BAR_DIR(BAR_FORA(...)) gives it.
      set_var(s, "LOCARQ", Value(BAR_DIR(BAR_FORA(forward_slashes(f)))));
      if (!reorg(s, f, ReorgMode::InReindex)) ok = false;
    }
  // 5.
  set_var(s, "ROTADOANO", Value(in_hand));
  set_var(s, "LOCARQ", Value(loc));
  if (Status st = open_everything(s); !st.ok()) {
    ui.message(st.message());
    ok = false;
  }
  // A blank LOCARQ is not changed into.
  if (!trim(loc).empty() && !mudadir(s, loc).ok()) ok = false;
  ui.close_kept();
  return ok;
}

}  // namespace kx
