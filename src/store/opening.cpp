#include "store/opening.h"
#include "store/restore_swap.h"

#include "platform/core/cp850.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "store/xbase/index_file.h"
#include "store/notices.h"
#include "store/waits.h"
#include "store/reference_tables.h"
#include "store/xbase/work_areas.h"
#include "store/tables.h"

namespace kx {

namespace {

DefaultContext default_context(Session& s) {
  DefaultContext c;
  c.terminal = store_var(s, "NUSU");
  c.program_folder = BAR_FORA(store_var(s, "ARQDEF"));
  c.home_variable = s.os().env("KVHOME").value_or("");
  c.today = s.clock().today();
  c.system_printer = s.os().env("PRINTER").value_or("");
  return c;
}

// Writes the values into the current record of `a` (locked or exclusive).
Status write_values(Area& a, const std::vector<FieldValue>& values) {
  std::vector<std::pair<std::string, Value>> pairs;
  for (const auto& v : values) pairs.emplace_back(v.field, v.value);
  return a.replace(pairs);
}

}  // namespace

Status cria(Session& s, int number, const std::string& base) {
  Notices& ui = store_notices(s);
  const std::string name = TIRA_DIR(base);
  const TableDecl* decl = table_decl(number);
  if (!decl || decl->supply == Supply::Imported || (decl->supply != Supply::Program && !shipped_rows(number))) {
    ui.message(std::string("Arquivo ") + name + std::string(" não localizado!"_cp));
    return Status(StatusCode::NotFound, "create", base + ".DBF", 0, "no structure or rows to create it from");
  }
  if (decl->supply != Supply::Program) {
    // A reference table: written whole from the delivered rows, then put
    // in place (reference_tables.h).
    ui.kept("Criando " + cp850::upper(name) + ".DBF");
    Status st = create_shipped_table(s.os(), base, number, s.clock().today());
    if (!st.ok()) ui.message("Problemas ao criar " + name + ": " + st.message());
    ui.close_kept();
    return st;
  }
  // Terminals starting together must not create the same table twice (the
  // second creation would replace the first table and the rows already
  // written to it): creations in a folder take turns on its creation lock,
  // and a table that exists once the turn comes is left as it is.
  auto turn = creation_turn(s.os(), base);
  if (!turn.ok()) {
    ui.message("Problemas ao criar " + name + ": " + turn.status().message());
    return turn.status();
  }
  if (file_exists(s.os(), base + ".DBF")) return Status();
  std::string notice = creation_notice(number);
  if (notice.empty()) notice = "Criando " + cp850::upper(name) + ".DBF";
  ui.kept(notice);
  const std::string dbf = base + ".DBF";
  // Index files of an earlier table of this name describe other rows.
  std::vector<std::string> leftovers{index_path_of(dbf)};
  if (const CatalogEntry* e = catalog_entry(number))
    for (const IndexDecl& d : e->indexes)
      if (!d.file.empty()) leftovers.push_back(index_file_path(base, d.file));
  Status result;
  for (const auto& ix : leftovers)
    if (auto found = find_path(s.os(), ix); found.ok() && result.ok())
      result = delete_file(s.os(), *found);
  if (result.ok()) {
    auto a = Area::create(s.os(), dbf, decl->fields, Share::Exclusive);
    if (!a.ok()) {
      result = a.status();
    } else {
      Area& area = **a;
      if (decl->default_row == DefaultRow::AtCreation) {
        result = area.append_blank();
        if (result.ok()) result = write_values(area, default_values(*decl, default_context(s)));
      }
      if (Status c = area.close(); result.ok()) result = c;
    }
  }
  if (!result.ok()) ui.message("Problemas ao criar " + name + ": " + result.message());
  ui.close_kept();
  return result;
}

Status netuse(Session& s, int area, const std::string& dbf_path, bool exclusive, double /*seconds*/,
              const std::vector<IndexSpec>& indexes, std::string alias) {
  auto r = s.part<WorkAreas>().open(area, dbf_path, exclusive ? Share::Exclusive : Share::Shared, indexes,
                                    std::move(alias));
  return r.ok() ? Status() : r.status();
}

Status abrearq(Session& s, const OpenSpec& spec) {
  Os& os = s.os();
  Notices& ui = store_notices(s);
  WorkAreas& wa = s.part<WorkAreas>();
  const bool progress = spec.progress;
  const std::string name = TIRA_DIR(spec.base);
  const std::string dbf = spec.base + ".DBF";

  // 1. The area is emptied first.
  (void)wa.close(spec.area);
  (void)wa.select(spec.area);
  std::vector<std::pair<std::string, std::string>> keys;  // key, index file path ("" = own)
  if (!spec.key1.empty()) {
    keys.emplace_back(spec.key1, "");
    if (!spec.key2.empty())
      keys.emplace_back(spec.key2,
                        index_file_path(spec.base, spec.file2.empty() ? name + "B" : spec.file2));
    if (!spec.key3.empty())
      keys.emplace_back(spec.key3,
                        index_file_path(spec.base, spec.file3.empty() ? name + "C" : spec.file3));
  }
  std::vector<IndexSpec> indexes;
  for (const auto& [k, path] : keys) {
    auto key = KeyExpr::parse(k);
    if (!key.ok()) {
      ui.message(key.status().message());
      return key.status();
    }
    indexes.push_back({*key, path});
  }

  // 2-3. A missing table is created; a reference table stays absent.
  if (progress) ui.kept(std::string("Verificando o Arquivo ") + name);
  if (!file_exists(os, dbf)) {
    if (progress) ui.kept(name + ".dbf" + std::string(" não localizado está sendo criado "_cp));
    if (Status st = cria(s, spec.area, spec.base); !st.ok()) {
      // A reference table that only an import brings stays absent: the
      // opening succeeds with nothing in the area.
      const TableDecl* decl = table_decl(spec.area);
      const bool absent_by_design =
          decl && (decl->supply == Supply::Imported || (decl->supply != Supply::Program && !shipped_rows(spec.area)));
      return absent_by_design ? Status() : st;
    }
  }

  // 6-7. Missing index files (or a rebuild asked for) are built with the
  // table alone; a missing own index means the table is packed first, and
  // the pack rebuilds every index file of the table.
  const std::string own = index_path_of(found_or(os, dbf));
  bool own_missing = false, any_missing = false;
  auto look = [&] {
    own_missing = !indexes.empty() && !file_exists(os, own);
    any_missing = own_missing;
    for (std::size_t i = 1; i < indexes.size(); ++i)
      if (!file_exists(os, indexes[i].path)) any_missing = true;
  };
  look();
  const bool rebuild = !indexes.empty() && spec.rebuild;
  std::unique_ptr<File> turn;
  if (any_missing && !rebuild) {
    // Another terminal may be building them right now: its turn first.
    auto t = creation_turn(os, spec.base);
    if (!t.ok()) {
      ui.message(t.status().message());
      return t.status();
    }
    turn = std::move(t).value();
    look();
  }
  if (any_missing || rebuild) {
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      const std::string shown = i == 0 ? "Criando o indice " + name + ".CDX"
                                       : std::string("Criando o índice "_cp) + TIRA_DIR(indexes[i].path);
      if (rebuild || !file_exists(os, i == 0 ? own : indexes[i].path))
        ui.kept(substr(shown, 1, 79));
    }
    auto alone = Area::open(os, dbf, Share::Exclusive, indexes);
    if (!alone.ok()) return alone.status();
    Status st;
    if (own_missing) st = (*alone)->pack();
    else if (rebuild) st = (*alone)->reindex();
    if (Status c = (*alone)->close(); st.ok()) st = c;
    if (!progress) ui.close_kept();
    if (!st.ok()) {
      ui.message(st.message());
      return st;
    }
  }

  // 4-5, 8. The opening in the mode asked, with its order list.
  if (Status st = netuse(s, spec.area, dbf, spec.exclusive, 0, indexes, spec.alias); !st.ok()) {
    // A terminal that has just built the indexes may still hold the table
    // alone for a moment: once its turn is over, one more attempt.
    if (turn) return st;
    auto t = creation_turn(os, spec.base);
    if (!t.ok()) return t.status();
    if (st = netuse(s, spec.area, dbf, spec.exclusive, 0, indexes, spec.alias); !st.ok()) return st;
  }
  // An index that could not be used was rebuilt from the rows: said, as
  // nothing typed was lost.
  if (Area* a = wa.area(spec.area))
    for (const std::string& ix : a->rebuilt())
      ui.bottom(std::string("Índice "_cp) + TIRA_DIR(ix) + std::string(" danificado foi refeito"_cp));
  // 9. (The message window marks itself closed when it closes.)
  return Status();
}

OpenSpec catalog_spec(const CatalogEntry& e, std::string base, bool exclusive) {
  OpenSpec spec;
  spec.area = e.number;
  spec.exclusive = e.mode == OpenAs::Exclusive || exclusive;
  spec.base = std::move(base);
  for (std::size_t i = 0; i < e.indexes.size() && i < 3; ++i) {
    const IndexDecl& d = e.indexes[i];
    if (i == 0) spec.key1 = d.key;
    if (i == 1) spec.key2 = d.key, spec.file2 = d.file;
    if (i == 2) spec.key3 = d.key, spec.file3 = d.file;
  }
  return spec;
}

Status abertura(Session& s, int number, const OpenOptions& options) {
  const CatalogEntry* e = catalog_entry(number);
  if (!e || e->work_copy || number == table::OpenEverything)
    return Status(StatusCode::Invalid, "open", "table " + std::to_string(number), 0,
                  "not a table opened by number");
  Notices& ui = store_notices(s);
  const std::string base = table_base_path(s, number);
  // The contributor master opens a folder of declarations: a restore a crash
  // left there is completed first, and the folder refused while it cannot be.
  if (number == table::Contributors)
    if (Status st = finish_interrupted_restores(s.os(), folder_of(base).empty() ? "." : folder_of(base)); !st.ok())
      return st;
  if (e->needs_memo_file && !file_exists(s.os(), base + ".DBF") && !file_exists(s.os(), base + ".DBT"))
    (void)cria(s, number, base);  // the delivered help texts, when they went missing
  if (e->needs_memo_file &&
      (!file_exists(s.os(), base + ".DBF") || !file_exists(s.os(), base + ".DBT"))) {
    (void)s.part<WorkAreas>().close(number);
    ui.message(std::string("Arquivo ") + TIRA_DIR(base) + std::string(" não localizado!"_cp));
    return Status();
  }
  OpenSpec spec = catalog_spec(*e, base, e->exclusive_flag_honoured && options.exclusive);
  spec.alias = trim(options.alias);
  spec.progress = options.progress;
  spec.rebuild = options.rebuild;
  Status st = abrearq(s, spec);
  if (st.ok() && e->seeds_program_folder) {
    if (Area* a = s.part<WorkAreas>().area(number); a && a->reccount() == 0) {
      st = a->append_blank();
      if (st.ok())
        st = a->replace({{"SELEC", Value("S")}, {"DIRETOR", Value(BAR_FORA(folder_path(s, Folder::Program)))}});
      if (st.ok()) st = a->go_top();
      if (!st.ok()) ui.message(st.message());
    }
  }
  if (e->closes_progress_window) ui.close_kept();
  if (st.ok()) (void)s.part<WorkAreas>().select(number);
  return st;
}

Status abertura_waiting(Session& s, int number, std::chrono::milliseconds limit) {
  WaitPlan plan;
  plan.limit = limit;
  plan.waiting = S("Aguardando arquivo ficar disponível"_cp);
  return wait_for(s, plan, [&] { return abertura(s, number); }).status;
}

Status open_folder_list(Session& s) { return abertura(s, table::FolderList); }

void sai_abre(Session& s, int number, bool progress) {
  if (progress) store_notices(s).close_kept();
  s.part<WorkAreas>().set_hide_deleted(true);
  if (number == table::OpenEverything || number == table::FolderList) {
    (void)s.part<WorkAreas>().close_all();
    (void)open_folder_list(s);
  }
}

void fecha_prov(Session& s) {
  WorkAreas& wa = s.part<WorkAreas>();
  for (int n = kFirstWorkCopy; n <= kLastWorkCopy; ++n) (void)wa.close(n);
}

void fecha_todo(Session& s) {
  WorkAreas& wa = s.part<WorkAreas>();
  for (int n = table::FirstDeclaration; n <= table::LastDeclaration; ++n)
    if (n != table::Contributors) (void)wa.close(n);
  fecha_prov(s);
}

}  // namespace kx
