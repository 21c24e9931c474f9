/*
 * Keeps the terminal's list of declaration folders (rows of DIRETOR with a SELEC flag) and opens
 * the folder chosen from it. At start, open_everything makes listed paths absolute and drops
 * duplicates, deletes rows of folders that are certainly gone, upgrades each present folder with
 * ROTADOANO and LOCARQ pointed at it for the duration, creates missing shipped reference tables,
 * opens the program tables and leaves only the list open. trocasim selects one row, creates its
 * folder on request, sets ROTADOANO and LOCARQ, opens the contributor table through mudadir and
 * records the folder in the terminal's configuration. Paths are compared ignoring case, trailing
 * blanks and slash direction. Whether another terminal runs is found by trying to open its list
 * file exclusively.
 */
#include "store/folders.h"
#include "store/restore_swap.h"

#include "platform/core/cp850.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/reference_tables.h"
#include "store/terminal_rows.h"
#include "store/upgrade.h"
#include "store/xbase/work_areas.h"
#include "store/tables.h"

namespace kx {
namespace {

// Declares the variable on first use and overwrites it afterwards, so callers need not know
// whether it exists yet.
void set_var(Session& s, std::string_view name, Value v) {
  if (s.vars().has(name)) s.vars().set(name, std::move(v));
  else s.vars().declare(name, std::move(v));
}

std::string text_of(Area& a, std::string_view field) {
  auto v = a.get(field);
  return v.ok() && v->is_text() ? rtrim(v->text()) : std::string();
}

// Every path handed to the OS or compared goes through this one conversion, so rows written with
// either slash behave alike.
std::string os_path(std::string_view stored) { return BAR_FORA(forward_slashes(stored)); }

struct FolderRow {
  // Set to 0 by dedupe_rows when it deletes a duplicate, so later passes skip that row.
  std::uint32_t recno;  // 0: the row was removed
  std::string folder;
};

bool is_absolute(std::string_view p);

// A relative path of the list (written before paths were kept absolute) is
// made absolute once, here, and a folder listed twice keeps its first row
// (selected when either was).  Rows too long to hold the absolute path keep
// the relative one.
void dedupe_rows(Session& s, Area& list, std::vector<FolderRow>& rows) {
  Notices& ui = store_notices(s);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    FolderRow& r = rows[i];
    if (r.folder.empty()) continue;
    const std::string absolute = absolute_folder(s.os(), r.folder);
    std::size_t first = i;
    // Earlier rows were already made absolute by this loop, so each row is compared with the
    // absolute forms before it, and the search stops at the first live match.
    for (std::size_t j = 0; j < i && first == i; ++j)
      if (rows[j].recno != 0 && same_folder(rows[j].folder, absolute)) first = j;
    // Nothing is written when the row is the first of its folder and already absolute, or when its
    // absolute path would not fit the field. For example, a relative path whose absolute form is
    // longer than kPathWidth stays relative.
    if (first == i && (absolute == r.folder || !path_fits(absolute))) continue;
    // A row whose lock cannot be had is left as it is and stays live in `rows`, so the later
    // passes still treat it as listed.
    if (!list.go_to(r.recno).ok() || !rec_lock_in(s, &list, 5).ok()) continue;
    const bool selected = text_of(list, "SELEC") == "S";
    Status st = first == i ? list.replace("DIRETOR", Value(absolute)) : list.delete_record();
    (void)list.unlock();
    if (!st.ok()) {
      ui.message(st.message());
      continue;
    }
    if (first == i) {
      r.folder = absolute;
      continue;
    }
    r.recno = 0;
    // A selected duplicate passes its selection to the first row of the folder before it goes, so
    // the selection is not lost with it.
    if (selected && list.go_to(rows[first].recno).ok() && rec_lock_in(s, &list, 5).ok()) {
      const Status sel = list.replace("SELEC", Value("S"));
      (void)list.unlock();  // the write's failure is the one told
      if (!sel.ok()) ui.message(sel.message());
    }
  }
}

bool is_absolute(std::string_view p) {
  // Absolute means a leading slash, a leading double backslash, or a drive letter followed by a
  // colon.
  return p.starts_with("/") || p.starts_with("\\\\") || (p.size() >= 2 && p[1] == ':');
}

}  // namespace

std::string absolute_folder(Os& os, std::string_view path) {
  const std::string typed = BAR_FORA(rtrim(path));
  // Empty and absolute paths come back as typed, apart from trailing blanks and BAR_FORA.
  if (typed.empty() || is_absolute(typed)) return typed;
  std::string rest = os_path(typed);
  while (rest.starts_with("./")) rest.erase(0, 2);
  auto cwd = os.current_dir();
  if (!cwd.ok()) return typed;
  return rest == "." || rest.empty() ? BAR_FORA(*cwd) : BAR_FORA(join_path(*cwd, rest));
}

bool is_program_folder(Os& os, const std::string& folder) {
  // Either DEFINE.DBF or CONFIG.DBF in the folder is enough.
  return file_exists(os, join_path(folder, "DEFINE.DBF")) || file_exists(os, join_path(folder, "CONFIG.DBF"));
}

bool path_fits(std::string_view path) { return path.size() <= static_cast<std::size_t>(kPathWidth); }

bool same_folder(std::string_view a, std::string_view b) {
  return cp850::upper(os_path(rtrim(a))) == cp850::upper(os_path(rtrim(b)));
}

FolderState folder_state(Session& s, std::string_view path) {
  Os& os = s.os();
  const std::string p = os_path(path);
  // Gone is returned only when the path is surely not a usable folder: a file bears its name, or
  // its parent can be seen. Unreachable covers failing stats and a parent that cannot be found, so
  // a folder on an unreachable drive keeps its row.
  if (p.empty()) return FolderState::Unreachable;
  auto info = os.stat(p);
  if (!info.ok()) return FolderState::Unreachable;
  if (info->exists) return info->is_dir ? FolderState::Present : FolderState::Gone;
  if (folder_exists(os, p)) return FolderState::Present;  // another case
  const std::string parent = folder_of(p);
  if (parent.empty()) return FolderState::Gone;
  auto up = os.stat(parent);
  if (!up.ok()) return FolderState::Unreachable;
  if (up->exists && up->is_dir) return FolderState::Gone;
  // A parent that stat does not show but folder_exists finds still proves the folder itself is
  // gone.
  return folder_exists(os, parent) ? FolderState::Gone : FolderState::Unreachable;
}

Status open_everything(Session& s, bool progress) {
  WorkAreas& wa = s.part<WorkAreas>();
  Notices& ui = store_notices(s);
  (void)wa.close_all();
  // 1. Another copy of the program on this terminal number holds the list.
  if (Status st = open_folder_list(s); !st.ok()) return st;
  Area* list = wa.area(table::FolderList);
  // 2. Folders that are gone leave the list; the others are upgraded.
  std::vector<FolderRow> rows;
  for (Status st = list->go_top(); st.ok() && !list->eof(); st = list->skip())
    if (!list->deleted()) rows.push_back({list->recno(), text_of(*list, "DIRETOR")});
  // The upgrade loop points ROTADOANO and LOCARQ at each folder in turn, so the session's own
  // values are kept here and put back after the loop.
  const std::string kept_folder = store_var(s, "ROTADOANO"), kept_loc = store_var(s, "LOCARQ");
  dedupe_rows(s, *list, rows);
  for (const FolderRow& r : rows) {
    if (r.recno == 0) continue;  // a second row of a folder listed already: gone
    switch (folder_state(s, r.folder)) {
      case FolderState::Gone:
        // A gone folder's row is deleted only under its lock; when the lock is not had within the
        // wait, the row stays for the next start.
        if (list->go_to(r.recno).ok() && rec_lock_in(s, list, 5).ok()) {
          if (Status st = list->delete_record(); !st.ok()) ui.message(st.message());
          (void)list->unlock();
        }
        break;
      case FolderState::Present:
        set_var(s, "ROTADOANO", Value(r.folder));
        set_var(s, "LOCARQ", Value(BAR_DIR(os_path(r.folder))));
        (void)correcao(s, os_path(r.folder));
        break;
      case FolderState::Unreachable:
        break;
    }
  }
  set_var(s, "ROTADOANO", Value(kept_folder));
  set_var(s, "LOCARQ", Value(kept_loc));
  // 3. The reference tables delivered with the program that are missing
  // are created (a first start, or a table removed), and the check messages
  // get the codes they lack; then the program folder's tables are opened.
  const std::string program = folder_path(s, Folder::Program);
  for (const ShippedSource& src : shipped_sources()) {
    // Imported tables are never created here. Only a missing .DBF is created, and a failed
    // creation surfaces when that table is opened below.
    if (table_decl(src.table)->supply == Supply::Imported) continue;
    const std::string base = table_base_path(s, src.table);
    if (!file_exists(s.os(), base + ".DBF")) (void)cria(s, src.table, base);
  }
  if (auto added = complete_check_messages(s.os(), program); !added.ok()) ui.message(added.status().message());
  using namespace table;
  for (int n : {PrinterModels, HelpTexts, AssetCodes, DependentCodes, DebtCodes, PaymentCodes, Selic,
                AssetDescriptions, Payees, CheckMessages, Occupations, Statuses}) {
    // Help texts are opened only when both their DBF and DBT files exist. A failure to open
    // HelpTexts or Statuses is tolerated, but any other table ends the start with its status.
    if (n == HelpTexts && (!file_exists(s.os(), join_path(program, "HELPTXT.DBF")) ||
                    !file_exists(s.os(), join_path(program, "HELPTXT.DBT"))))
      continue;
    OpenOptions options;
    options.progress = progress;
    if (Status st = abertura(s, n, options); !st.ok() && n != HelpTexts && n != Statuses) return st;
  }
  // 4. Only the folder list stays open.
  sai_abre(s, table::OpenEverything, progress);
  // If closing the startup tables also closed the folder list, the list is opened again so it
  // stays open, as step 4 requires.
  if (!wa.area(table::FolderList)) return open_folder_list(s);
  return Status();
}

Status add_folder(Session& s, std::string_view path) {
  Notices& ui = store_notices(s);
  Area* list = s.part<WorkAreas>().area(table::FolderList);
  // The folder list must already be open; nothing opens it here.
  if (!list) return Status(StatusCode::NotFound, "open", "lista de pastas");
  const std::string folder = absolute_folder(s.os(), path);
  if (!path_fits(folder)) {
    ui.message("Caminho com mais de 80 caracteres: " + folder);
    return Status(StatusCode::Invalid, "add", folder);
  }
  for (Status st = list->go_top(); st.ok() && !list->eof(); st = list->skip())
    if (same_folder(text_of(*list, "DIRETOR"), folder)) return Status();
  if (Status st = add_rec_in(s, list, 5); !st.ok()) return st;
  // The new row starts unselected; add_rec_in left it locked, and it is let go next.
  Status st = list->replace({{"SELEC", Value("N")}, {"DIRETOR", Value(folder)}});
  (void)list->unlock();  // the write's failure is told next
  if (!st.ok()) ui.message(st.message());
  return st;
}

Status cri_ndir(Session& s, std::string_view folder, std::string_view label) {
  Os& os = s.os();
  const std::string p = os_path(folder);
  if (folder_exists(os, p)) return Status();
  Notices& ui = store_notices(s);
  // Declining leaves the folder uncreated and returns NotFound, which callers treat as not opening
  // it.
  if (!ui.ask({std::string("Diretório novo para"_cp) + std::string(label) + "? Cria-o ?"}))
    return Status(StatusCode::NotFound, "mkdir", std::string(folder));
  Status st = make_folders(os, p);
  if (!st.ok()) ui.message("Problemas ao criar a pasta " + std::string(folder));
  return st;
}

Status mudadir(Session& s, std::string_view folder) {
  if (Status st = cri_ndir(s, folder, " KORVEX"); !st.ok()) return st;
  // A restore that cannot be completed leaves the folder unopened.
  if (Status st = finish_interrupted_restores(s.os(), os_path(folder)); !st.ok()) {
    store_notices(s).message(st.message());
    return st;
  }
  const CatalogEntry* e = catalog_entry(table::Contributors);
  // The contributor table is opened from the given folder rather than from the folder path held by
  // the session.
  OpenSpec spec = catalog_spec(*e, join_path(os_path(folder), e->file({})), false);
  if (Status st = abrearq(s, spec); !st.ok()) {
    store_notices(s).message(st.message());
    return st;
  }
  Area* a = s.part<WorkAreas>().area(table::Contributors);
  if (!a) return Status(StatusCode::NotFound, "open", std::string(folder));
  const std::string cpf = trim(store_var(s, "CPF"));
  // The session's CPF, when found, becomes the current row and its name goes into NOMECONTR;
  // otherwise the top row. The same record is gone back to after switching to order 2.
  if (!cpf.empty() && a->seek(Value(cpf)).ok() && a->found()) {
    set_var(s, "NOMECONTR", Value(text_of(*a, "NOMECONTR")));
  } else {
    (void)a->go_top();
  }
  const std::uint32_t at = a->recno();
  if (Status st = a->set_order(2); !st.ok()) return st;
  return a->go_to(at);
}

std::vector<std::string> listed_folders(Session& s) {
  std::vector<std::string> out;
  Area* list = s.part<WorkAreas>().area(table::FolderList);
  // The list is opened when it is not open yet; if that fails, the result is empty.
  if (!list && open_folder_list(s).ok()) list = s.part<WorkAreas>().area(table::FolderList);
  if (!list) return out;
  // The current row is kept and restored, except at end of file, which is marked 0 and not
  // returned to.
  const std::uint32_t at = list->eof() ? 0 : list->recno();
  for (Status st = list->go_top(); st.ok() && !list->eof(); st = list->skip()) {
    if (list->deleted()) continue;
    const std::string dir = text_of(*list, "DIRETOR");
    // Only folders that exist now are listed: gone and unreachable ones are left out.
    if (!dir.empty() && folder_state(s, dir) == FolderState::Present) out.push_back(dir);
  }
  if (at) (void)list->go_to(at);
  return out;
}

bool trocasim(Session& s, int mode) {
  WorkAreas& wa = s.part<WorkAreas>();
  Notices& ui = store_notices(s);
  Area* list = wa.area(table::FolderList);
  if (!list) return false;
  // The chosen row is the current one, or 0 at end of file.
  std::uint32_t chosen = list->eof() ? 0 : list->recno();
  // 1. No other row stays selected.
  std::vector<std::uint32_t> selected;
  for (Status st = list->go_top(); st.ok() && !list->eof(); st = list->skip())
    if (list->recno() != chosen && text_of(*list, "SELEC") == "S") selected.push_back(list->recno());
  for (std::uint32_t r : selected)
    if (list->go_to(r).ok() && rec_lock_in(s, list, 5).ok()) {
      const Status st = list->replace("SELEC", Value("N"));
      (void)list->unlock();  // the write's failure is the one told
      if (!st.ok()) {
        ui.message(st.message());  // two rows would stay selected
        return false;
      }
    }
  // Any mode other than 1 only clears the other selections and returns to the chosen row; it fails
  // only when that row cannot be gone back to.
  if (mode != 1) return chosen == 0 || list->go_to(chosen).ok();
  // 2. The chosen row.
  if (list->reccount() == 0) {
    if (!add_rec_in(s, list, 5).ok()) return false;
    chosen = list->recno();
  } else if (chosen == 0 || !list->go_to(chosen).ok() || !rec_lock_in(s, list, 5).ok()) {
    return false;
  }
  std::string folder = text_of(*list, "DIRETOR");
  Status st = list->replace("SELEC", Value("S"));
  if (folder.empty()) {
    folder = absolute_folder(s.os(), folder_path(s, Folder::Program));
    if (st.ok()) st = list->replace("DIRETOR", Value(folder));
  } else if (!cri_ndir(s, folder, " KORVEX").ok()) {
    (void)list->unlock();
    return false;
  }
  (void)list->unlock();
  if (!st.ok()) {
    ui.message(st.message());
    return false;
  }
  // 3. The folder in hand.
  folder = BAR_FORA(folder);
  set_var(s, "ROTADOANO", Value(folder));
  (void)correcao(s, os_path(folder));  // a failure is told; the folder opens as it is
  set_var(s, "LOCARQ", Value(BAR_DIR(os_path(folder))));
  // 4.
  bool ok = mudadir(s, store_var(s, "LOCARQ")).ok();
  // 5. Remembered in the terminal's configuration.
  if (ensure_terminal_row(s, table::Configuration).ok()) {
    Area* config = wa.area(table::Configuration);
    if (rec_lock_in(s, config, 5).ok()) {
      // A failed write of the configuration is only told; it does not change the result.
      if (Status w = config->replace("ROTADOANO", Value(folder)); !w.ok()) ui.message(w.message());
      (void)config->unlock();
    }
  }
  (void)wa.select(table::FolderList);
  (void)list->go_to(chosen);
  return ok;
}

std::vector<std::string> running_terminals(Session& s) {
  std::vector<std::string> out;
  const std::string program = folder_path(s, Folder::Program);
  auto names = list_matching(s.os(), program.empty() ? "." : program, "DIRET??.DBF");
  if (!names.ok()) return out;
  const std::string own = store_var(s, "NUSU");
  for (const std::string& name : *names) {
    // "DIRET" is five characters, so the two after it are the terminal number: "DIRET07.DBF" gives
    // "07".
    const std::string number = cp850::upper(name).substr(5, 2);
    if (number == own) continue;
    auto t = Table::open(s.os(), join_path(program, name), Share::Exclusive);
    // An exclusive open that succeeds means no terminal holds that list, so it is closed at once.
    // Only a Busy refusal counts as running; other errors are ignored.
    if (t.ok()) (void)(*t)->close();
    else if (t.status().code() == StatusCode::Busy) out.push_back(number);
  }
  return out;
}

}  // namespace kx
