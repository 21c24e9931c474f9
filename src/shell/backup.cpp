/*
 * Runs the interactive backup menu items. They ask for a source and a destination folder, turn
 * what was typed into OS paths and check them. The archive, restore and copy work is handed to the
 * engine routines, and each outcome is reported as a message. In mode 1, bkmanual and vomanual get
 * their folders from ask_folder_pair. bkautoma and voautoma instead build each pair from the
 * folder list and drive XDRIVE, call them in mode 2, and check parebak between folders. ORIGEM,
 * DESTINO, ROTABACK, XDRIVE, ULTBACK and CAN_IMP are shared through the session's variables.
 * register_backup_actions stores the settings after every item.
 */
#include "shell/backup.h"

#include <cerrno>
#include <chrono>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/drives.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/pickers.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/ui_hotkeys.h"
#include "platform/ui/windows.h"
#include "shell/background.h"
#include "shell/backup_engine.h"
#include "shell/main_menu.h"
#include "shell/menu_registry.h"
#include "shell/startup.h"
#include "store/folders.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/restore_swap.h"
#include "store/tables.h"
#include "store/terminal_rows.h"
#include "store/xbase/work_areas.h"

namespace kx {

using namespace kx::literals;

namespace {

// Window slot of the folder prompt box; ask_folder_pair opens it before reading its coordinates
// and closes it before returning, on Esc as well as on success.
constexpr int kSlot = 12;

Notices& ui(Session& s) { return store_notices(s); }
// One line goes to the notice area as a single message; two or more lines are shown together in a
// box answered with OK.
void message(Session& s, std::vector<std::string> lines) {
  std::string text;
  for (const auto& l : lines) text += (text.empty() ? "" : " ") + l;
  if (lines.size() == 1) {
    ui(s).message(text);
  } else {
    (void)avisosn(s, lines, AskKind::Ok);
  }
}
// A true answer lets the callers go on; they treat false as the user declining.
bool ask(Session& s, std::vector<std::string> lines) { return ui(s).ask(lines); }


// "1 pasta compactada", "3 pastas compactadas": a count and its words.
std::string count_of(std::size_t n, std::string_view one, std::string_view many) {
  // Only n == 1 takes the singular: count_of(1, "tabela", "tabelas") gives "1 tabela", while
  // count_of(0, ...) gives "0 tabelas".
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// "Aguarde?" for a table another terminal holds.
HeldFn ask_to_wait(Session& s) {
  // Captures the session by reference, so the callback must not outlive it; the user's answer to
  // "Aguarde?" is what the engine receives for the held table.
  return [&s](const std::string& name) {
    return ask(s, {"O arquivo " + name + S(" está sendo usado em algum terminal. Aguarde?"_cp)});
  };
}

ProgressFn show_on_bottom(Session& s, std::string prefix) {
  // The prefix is captured by value so each callback keeps its own copy; an empty name stands for
  // the verification step and shows its fixed text instead.
  return [&s, prefix](const std::string& name) {
    ui(s).bottom(name.empty() ? std::string("Verificando o arquivo compactado") : prefix + name);
  };
}

void store_backup_settings(Session& s, bool moved) {
  // XDRIVE and ROTABACK are stored after every item because the prompt may have changed them;
  // ULTBACK only when the run moved the reminder.
  std::vector<std::string_view> names{"XDRIVE", "ROTABACK"};
  if (moved) names.push_back("ULTBACK");
  (void)store_configuration(s, names);
}

// What a failed backup or restore says: an archiver program that could not
// be started as a file error, lack of space in its own words.
void report_failure(Session& s, const Status& st, const std::string& prefix) {
  // An archiver that could not be started is reported as a file error naming the program; for
  // "ice" the user is also pointed to item 77 to switch archivers.
  if (st.op() == "spawn") {
    veja_erro(s, st, st.path());
    if (st.path() == "ice") message(s, {"Troque para o 7zip no item 77"});
    return;
  }
  // Lack of space gets its own fixed message, without the caller's prefix.
  if (st.code() == StatusCode::NoSpace) {
    message(s, {S("Espaço no Disco Insuficiente"_cp)});
    return;
  }
  message(s, {prefix, st.message()});
}

// The other archiver in the program folder ("ice", any case, ".exe" or not);
// "" when it is not there.
std::string ice_program(Session& s) {
  // Both spellings are looked for in the program folder and the first found wins; an empty result
  // makes the callers report a failed start.
  for (const char* name : {"ice", "ice.exe"})
    if (auto f = find_in_folder(s.os(), folder_path(s, Folder::Program), name); f.ok()) return *f;
  return {};
}

bool same_path(Os& os, const std::string& a, const std::string& b) {
  // The textual comparison comes first; the stat comparison then catches two spellings of one
  // folder. Both paths must exist and share device and inode, and a device of 0 never matches.
  if (same_folder(a, b)) return true;
  auto x = os.stat(a), y = os.stat(b);
  return x.ok() && y.ok() && x->exists && y->exists && x->device != 0 && x->device == y->device &&
         x->inode == y->inode;
}

// The folder an OS path names, its levels that exist found in any case
// (paths are typed in capitals) and the rest as typed.
std::string existing(Os& os, const std::string& path) {
  // Walks up from the full path until some level is found, then puts back the levels that were cut
  // off. For "/SRV/DADOS/NOVA" with only /srv/dados present: the first lookup fails, tail becomes
  // "/NOVA" and head "/SRV/DADOS", which is found as "/srv/dados", giving "/srv/dados/NOVA".
  std::string head = path, tail;
  while (!head.empty() && head != "/") {
    if (auto found = find_path(os, head); found.ok()) return *found + tail;
    const std::size_t cut = head.rfind('/');
    // A path with no slash at all is returned as typed.
    if (cut == std::string::npos) break;
    tail = head.substr(cut) + tail;
    // Cutting at position 0 leaves "/", which ends the loop, so a path with no existing level is
    // returned as typed.
    head = cut == 0 ? "/" : head.substr(0, cut);
  }
  return path;
}

}  // namespace

std::string file_error_text(const Status& st, std::string_view file) {
  if (st.ok()) return {};
  const int e = st.os_error();
  // When the OS error number is 0, the status code decides, so a NotFound or Denied that did not
  // come from the system still gets the file wording.
  if (e == ENOENT || (e == 0 && st.code() == StatusCode::NotFound))
    return "Erro! Arquivo " + std::string(file) + S(" não encontrado"_cp);
  if (e == ENOTDIR) return S("Erro! Caminho não encontrado"_cp);
  if (e == EMFILE || e == ENFILE) return "Erro! Muito arquivos abertos. Confira o Config e Autoexec.";
  if (e == EACCES || e == EPERM || (e == 0 && st.code() == StatusCode::Denied))
    return "Erro! Acesso negado. Outro terminal usando? ";
  // A failure that is no error of the system is told in its own words.
  if (e == 0) return st.message();
  // Any other system error is shown as its number in a field three wide.
  return "Erro nro: " + str(Decimal(e), 3);
}

void veja_erro(Session& s, const Status& st, std::string_view file) {
  if (!st.ok()) message(s, {file_error_text(st, file)});
}

bool veja_arq(Session& s, const std::string& folder, int n) {
  // Stops at the first missing declaration file and names it; an n below table::FirstDeclaration
  // checks nothing and returns true.
  for (int k = table::FirstDeclaration; k <= n; ++k)
    if (!file_exists(s.os(), join_path(folder, declaration_file(k)))) {
      message(s, {S("Não encontrado o Arquivo "_cp) + declaration_file(k)});
      return false;
    }
  return true;
}

Result<std::string> typed_folder(Session& s, std::string_view typed_in) {
  const std::string typed = trim(typed_in);
  // A second character ':' means a drive letter, which is resolved through the drive map loaded
  // from the program folder; a failure to load the map or resolve the letter is returned as it is.
  if (typed.size() >= 2 && typed[1] == ':') {
    auto map = DriveMap::load(s.os(), folder_path(s, Folder::Program));
    if (!map.ok()) return map.status();
    auto p = map->resolve(typed);
    if (!p.ok()) return p.status();
    return existing(s.os(), BAR_FORA(*p));
  }
  if (!typed.empty() && typed[0] == '/') return existing(s.os(), BAR_FORA(typed));
  // Anything else, including empty input, is Invalid, carrying the message that ask_folder_pair
  // shows.
  return Status(StatusCode::Invalid, "", typed, 0, S("Especifique o drive com ':' após a letra"_cp));
}

std::optional<FolderPair> ask_folder_pair(Session& s, FolderPrompt mode) {
  Vars& v = s.vars();
  // backup is true when the current folder is the source; plain is true for the two direct-copy
  // items, which get F1 and the removable-drive check.
  const bool backup = mode == FolderPrompt::Backup || mode == FolderPrompt::Copy;
  const bool plain = mode == FolderPrompt::Copy || mode == FolderPrompt::CopyBack;
  const std::string here = store_var(s, "ROTADOANO"), kept = rtrim(v.c("ROTABACK"));
  // Backup and Copy offer the current folder as source and ROTABACK as destination; the two
  // restore modes swap them. Both values are padded to the 80 characters the fields edit.
  v.set("ORIGEM", Value(padr(backup ? here : kept, 80)));
  v.set("DESTINO", Value(padr(backup ? kept : here, 80)));
  Console& con = console_of(s);
  Windows& win = s.part<Windows>();
  open_box(s, kSlot, 8, 0, 14, 79);
  // The slot is read only after open_box, because the field positions are screen coordinates taken
  // from it.
  const WindowSlot* w = win.slot(kSlot);
  const int top = w->top, col = w->left;
  win.write_at(kSlot, 1, 2, S("Pasta de origem:"_cp));
  win.write_at(kSlot, 3, 2, S("Pasta de destino:"_cp));
  const Attr say = colour_var(s, "COR_TEL1");
  std::vector<GetField> fields;
  for (const char* name : {"ORIGEM", "DESTINO"}) {
    // Read as typed: a new folder is made with the name the user gave it
    // (folders already there are found in any case).
    fields.push_back(var_field(v, name, top + (fields.empty() ? 2 : 4), col + 2, "@S76"));
    // Refuses text whose second character is not ':' and that does not start with '/', so the form
    // cannot be left with a folder typed_folder would reject. A bare "/" is refused too, since at
    // least two characters are required.
    fields.back().valid = [&s](const Value& x) {
      const std::string t = trim(x.text());
      if (t.size() >= 2 && (t[1] == ':' || t[0] == '/')) return ValidResult::accept();
      mens(s, msg::kFramedBox, S("Especifique o drive com ':' após a letra"_cp));
      return ValidResult::refuse();
    };
  }
  // F1 (plain copies): a folder of the folder list into the field.
  HotKeys& hot = s.part<HotKeys>();
  auto scope = hot.push("folder pair");
  if (plain)
    scope.bind(key::F1, [&s](HotKeyContext& c) {
      const std::vector<std::string> folders = listed_folders(s);
      ChoiceList list;
      for (const std::string& f : folders) {
        list.captions.push_back(padr(left(f, 70), 70));
        list.helps.push_back(f);
      }
      // One blank hot letter per entry, so the string is as long as the list.
      list.hot = std::string(folders.size(), ' ');
      const int chosen = choose_in_window(s, list, 1, 10, 2, "", 11);
      // The choice is 1-based; anything below 1 leaves the field as it was.
      if (chosen >= 1) c.put = Value(padr(folders[static_cast<std::size_t>(chosen - 1)], 80));
    });
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = say;
  opts.hot_keys = &hot;
  std::optional<FolderPair> out;
  // Repeats the form until a pair passes every check or Esc is pressed; each refusal shows its
  // message and re-reads, keeping what was typed.
  for (;;) {
    draw_fields(con, fields, say);
    if (read_fields(con, fields, opts).last_key == key::Esc) break;
    FolderPair p{trim(v.c("ORIGEM")), trim(v.c("DESTINO")), {}, {}};
    // ROTABACK takes the archive-side folder as typed before any check, so even a refused pair is
    // offered again next time.
    v.set("ROTABACK", Value(padr(backup ? p.dest : p.source, 80)));
    auto src = typed_folder(s, p.source);
    auto dst = typed_folder(s, p.dest);
    if (!src.ok() || !dst.ok()) {
      // When both folders fail, the source's message is the one shown.
      message(s, {(src.ok() ? dst : src).status().message()});
      continue;
    }
    p.source_path = *src;
    p.dest_path = *dst;
    if (same_path(s.os(), p.source_path, p.dest_path)) {
      message(s, {plain ? S("ATENCÃO! As Pastas não podem ser iguais"_cp)
                        : S("ATENÇÃO! As pastas origem e destino não podem ser iguais"_cp)});
      continue;
    }
    if (!folder_exists(s.os(), p.source_path)) {
      message(s, {(plain ? "Pasta de  origem " : "Pasta origem ") + p.source + " inexistente !!"});
      continue;
    }
    // For a copy to a drive letter, the drive's own folder must exist, as with a removable disk
    // that has not been put in.
    if (plain && p.dest.size() >= 2 && p.dest[1] == ':') {
      // The drive of the destination must be there (a removable disk put in).
      auto drive = typed_folder(s, p.dest.substr(0, 2));
      if (!drive.ok() || !folder_exists(s.os(), *drive)) {
        message(s, {"Foi colocado o Disquete?"});
        continue;
      }
    }
    // Backup requires declaration files up to 12 and direct copies up to 11; the restore modes
    // skip this check.
    if ((mode == FolderPrompt::Backup && !veja_arq(s, p.source_path, 12)) ||
        (plain && !veja_arq(s, p.source_path, 11)))
      continue;
    // Destinations longer than three characters are created when missing; a failure goes back to
    // the form.
    if (p.dest.size() > 3 && !cri_ndir(s, p.dest_path, " KORVEX").ok()) continue;
    // The drive of the operations on all folders: a folder typed with one.
    if (const std::string& d = backup ? p.dest : p.source; !plain && d.size() >= 2 && d[1] == ':')
      v.set("XDRIVE", Value(cp850::upper(left(d, 1))));
    // Resolved again because cri_ndir may just have made the folder, so its real case can now be
    // found.
    p.dest_path = existing(s.os(), p.dest_path);
    out = p;
    break;
  }
  win.close(kSlot);
  return out;
}

// Returns false for Esc, equal folders or a failed archive. It returns true when the folder has no
// data, when the user declines, or when an archive is made; only `made` separates these, so
// declining gives true with made left false.
bool bkmanual(Session& s, int mode, const std::string& dest_in, const std::string& source_in, bool* made) {
  if (made) *made = false;
  Os& os = s.os();
  std::string dest = dest_in, source = source_in, shown = source_in, shown_dest = dest_in;
  if (mode == 1) {
    auto p = ask_folder_pair(s, FolderPrompt::Backup);
    if (!p) return false;
    dest = p->dest_path;
    source = p->source_path;
    shown = p->source;
    shown_dest = p->dest;
  }
  ui(s).bottom("");
  if (same_path(os, dest, source)) {
    // Mode 2 is the all-folders run, where equality means the drive chosen holds the data itself.
    if (mode == 2)
      message(s, {S("ATENÇÃO! O drive não pode ser o mesmo"_cp), S("de onde está a base de Dados. Troque"_cp)});
    else
      message(s, {S("ATENÇÃO! As pastas origem e destino não podem ser iguais"_cp)});
    return false;
  }
  // A folder without the contributors table returns true, so bkautoma passes over it instead of
  // ending the run.
  if (!file_exists(os, join_path(source, declaration_file(table::Contributors)))) {
    draw_background(s);
    message(s, {"A pasta " + shown, S("não tem dados do KORVEX!"_cp)});
    return true;
  }
  if (!ask(s, {"Compacta os dados da pasta ", shown})) return true;
  const std::string archive = join_path(dest, archive_name());
  // Invoked at once so that both archivers yield the same result type for the report below.
  Result<std::vector<TableCopy>> done = [&]() -> Result<std::vector<TableCopy>> {
    // Any PROGCOMP other than "N" uses the verified archive; "N" selects the other archiver.
    if (s.vars().c("PROGCOMP") != "N")
      return make_verified_archive(s, source, archive, ask_to_wait(s), show_on_bottom(s, "Compactando "));
    // The other archiver, run as a program of the program folder.
    const std::string ice = ice_program(s);
    // A missing program is reported as a failed start, so report_failure shows it as a file error
    // and suggests switching archivers.
    if (ice.empty()) return Status(StatusCode::NotFound, "spawn", "ice", ENOENT);
    std::vector<std::string> args{"a", "-n", "-c", join_path(dest, "IMPZIP13.ICE")};
    std::vector<TableCopy> tables;
    for (const auto& [n, path] : declaration_tables(s, source)) {
      args.push_back(path);
      tables.push_back({n, declaration_file(n)});
    }
    // Runs in the source folder with its output sent to /dev/null; the table paths come from
    // declaration_tables for that folder.
    auto run = os.run(SpawnRequest(ice, args, source, "/dev/null"));
    if (!run.ok()) return run.status();
    // Success needs both a successful exit and the archive file present afterwards.
    if (!run->success() || !file_exists(os, join_path(dest, "IMPZIP13.ICE")))
      return Status(StatusCode::IoError, "", join_path(dest, "IMPZIP13.ICE"), 0, "o compactador falhou");
    return tables;
  }();
  // The background is redrawn first, clearing the progress line before any message.
  draw_background(s);
  if (!done.ok()) {
    report_failure(s, done.status(), "Erro ao criar o arquivo " + archive);
    return false;
  }
  // One folder on its own: the reminder's date (all folders: the run decides)
  // and what was done.
  if (mode == 1) {
    // Only the single-folder item dates the reminder here; item 73 has register_backup_actions set
    // it four days on.
    s.vars().set("ULTBACK", Value(s.clock().today()));
    message(s, {"Pasta " + shown + " compactada em " + shown_dest + " (" +
                count_of(done->size(), "tabela", "tabelas") + ")"});
  }
  if (made) *made = true;
  return true;
}

bool vomanual(Session& s, int mode, const std::string& dest_in, const std::string& source_in, bool* restored) {
  if (restored) *restored = false;
  Os& os = s.os();
  std::string dest = dest_in, source = source_in, shown_dest = dest_in, shown_source = source_in;
  if (mode == 1) {
    auto p = ask_folder_pair(s, FolderPrompt::Restore);
    if (!p) return false;
    dest = p->dest_path;
    source = p->source_path;
    shown_dest = p->dest;
    shown_source = p->source;
  }
  if (same_path(os, dest, source)) {
    message(s, {S("ATENÇÃO! As pastas origem e destino não podem ser iguais"_cp)});
    return false;
  }
  const bool ice = s.vars().c("PROGCOMP") == "N";
  // Each archiver has its own archive name, so the name looked for follows PROGCOMP.
  auto archive = find_in_folder(os, source, ice ? "IMPZIP13.ICE" : archive_name());
  if (!archive.ok()) {
    message(s, {S("Não existe o arquivo compactado em "_cp) + shown_source});
    return false;
  }
  // Declining returns true with restored left false.
  if (!ask(s, {"Recupera os dados em ", shown_dest})) return true;
  Result<RestoreReport> done = [&]() -> Result<RestoreReport> {
    if (!ice) return restore_archive(s, *archive, dest, ask_to_wait(s), show_on_bottom(s, "Recuperando "));
    // The other archiver extracts a copy of the archive in a scratch folder
    // of the work folder; its tables are then restored as plain copies.
    const std::string prog = ice_program(s);
    if (prog.empty()) return Status(StatusCode::NotFound, "spawn", "ice", ENOENT);
    // The scratch folder lies under LOCTRAB and is named KXICE followed by NUSU, so each user
    // number gets its own.
    const std::string scratch = join_path(BAR_FORA(store_var(s, "LOCTRAB")), "KXICE" + store_var(s, "NUSU"));
    auto clear = [&] { (void)remove_folder(os, scratch); };
    // Cleared before use, so leftovers of an earlier run are not restored, and cleared again
    // after, whatever the outcome.
    clear();
    if (Status st = make_folders(os, scratch); !st.ok()) return st;
    Result<RestoreReport> r = [&]() -> Result<RestoreReport> {
      if (Status st = copy_file(os, *archive, join_path(scratch, "impzip13.ice")); !st.ok()) {
        message(s, {S("Problemas na cópia do Arquivo compactado."_cp)});
        return st;
      }
      auto run = os.run(SpawnRequest(prog, {"E", "-n", "-c", "-m", "impzip13.ice"}, scratch, "/dev/null"));
      if (!run.ok()) return run.status();
      (void)os.unlink(join_path(scratch, "impzip13.ice"));
      if (!run->success())
        return Status(StatusCode::IoError, "", prog, 0, "o descompactador terminou com erro");
      return restore_copies(s, scratch, dest, ask_to_wait(s), show_on_bottom(s, "Recuperando "));
    }();
    clear();
    return r;
  }();
  draw_background(s);
  if (!done.ok()) {
    report_failure(s, done.status(), S("Não foi possível recuperar os dados em "_cp) + shown_dest);
    return false;
  }
  // Files passed over are listed, but the restore still counts as done.
  if (!done->skipped.empty()) {
    std::string names;
    for (const auto& n : done->skipped) names += (names.empty() ? "" : ", ") + n;
    message(s, {S("Arquivos que não são tabelas do KORVEX, não recuperados: "_cp) + names});
  }
  if (restored) *restored = true;
  if (mode == 1) message(s, {count_of(done->tables.size(), "tabela restaurada em ", "tabelas restauradas em ") + shown_dest});
  return true;
}

bool parebak(Session& s) {
  bool esc = false;
  // Drains pending keys without waiting; it stops at the first Esc, and other keys are discarded.
  for (auto k = console_of(s).wait_key(std::chrono::milliseconds(0)); k;
       k = console_of(s).wait_key(std::chrono::milliseconds(0)))
    if (*k == key::Esc) {
      esc = true;
      break;
    }
  if (esc && ask(s, {S("Abandona a cópia?"_cp)})) {
    // CAN_IMP records the abandonment; bkautoma and voautoma clear it when they start.
    s.vars().set("CAN_IMP", Value(true));
    return true;
  }
  return false;
}

namespace {

// The folder of a listed folder on drive XDRIVE: the drive's folder and
// the listed folder's path under it.
Result<std::string> on_drive(Session& s, const std::string& listed) {
  // "C:\DADOS\A" becomes "/DADOS/A" once its letter is dropped and gets joined under the folder
  // the drive map gives for XDRIVE's letter. A path without a leading slash gets one added.
  std::string path = forward_slashes(trim(listed));
  if (path.size() >= 2 && path[1] == ':') path = path.substr(2);
  if (path.empty() || path[0] != '/') path = "/" + path;
  auto map = DriveMap::load(s.os(), folder_path(s, Folder::Program));
  if (!map.ok()) return map.status();
  const std::string letter = left(s.vars().c("XDRIVE"), 1);
  // An empty XDRIVE is looked up as a blank letter, and the map's failure is returned.
  auto drive = map->folder(letter.empty() ? ' ' : letter[0]);
  if (!drive.ok()) return drive.status();
  return BAR_FORA(BAR_FORA(*drive) + path);
}

// The drive of items 73 and 74 as the user knows it ("X:").
std::string xdrive(Session& s) { return left(s.vars().c("XDRIVE"), 1) + ":"; }

// Item 73.  True when at least one archive was made and nothing failed.
// Ends saying how many folders were archived.
bool bkautoma(Session& s, bool* failed) {
  Os& os = s.os();
  s.vars().set("CAN_IMP", Value(false));
  std::size_t made_count = 0;
  *failed = false;
  for (const std::string& folder : listed_folders(s)) {
    const std::string source = forward_slashes(folder);
    auto target = on_drive(s, folder);
    if (!target.ok()) {
      message(s, {target.status().message()});
      *failed = true;
      break;
    }
    // The target is created only when it is not the source itself and is missing; a failure ends
    // the run as failed.
    if (!same_path(os, *target, source) && !folder_exists(os, *target))
      if (Status st = make_folders(os, *target); !st.ok()) {
        message(s, {S("Problemas na criação da pasta "_cp), *target});
        *failed = true;
        break;
      }
    bool made = false;
    // When the target is the source folder, bkmanual refuses and returns false; `same` keeps that
    // refusal from ending the run, and the folder just adds no archive.
    const bool same = same_path(os, existing(os, *target), existing(os, source));
    if (!bkmanual(s, 2, existing(os, *target), existing(os, source), &made) && !same) {
      *failed = true;
      break;
    }
    made_count += made ? 1 : 0;
    // Checked after each folder, so an Esc takes effect between folders, never during one.
    if (parebak(s)) break;
  }
  draw_background(s);
  message(s, {count_of(made_count, "pasta compactada em ", "pastas compactadas em ") + xdrive(s) +
              (*failed ? S(" (cópia encerrada sem terminar)"_cp) : std::string())});
  // A failure sets *failed and ends the loop, so the message says the copy stopped unfinished.
  return made_count > 0 && !*failed;
}

// Item 74: each listed folder restored from its copy on drive XDRIVE; a
// folder that fails is passed over.  Ends saying how many were restored.
void voautoma(Session& s) {
  Os& os = s.os();
  s.vars().set("CAN_IMP", Value(false));
  std::size_t restored_count = 0;
  for (const std::string& folder : listed_folders(s)) {
    const std::string dest = forward_slashes(folder);
    auto source = on_drive(s, folder);
    // A folder whose copy is missing is only reported; the run goes on with the next one.
    if (!source.ok() || !folder_exists(os, *source)) {
      message(s, {"Pasta " + (source.ok() ? *source : folder) + S(" não encontrada. Cópia dela cancelada"_cp)});
      continue;
    }
    bool restored = false;
    (void)vomanual(s, 2, existing(os, dest), existing(os, *source), &restored);
    restored_count += restored ? 1 : 0;
    if (parebak(s)) break;
  }
  draw_background(s);
  message(s, {count_of(restored_count, "pasta restaurada de ", "pastas restauradas de ") + xdrive(s)});
}

// Item 71: the tables of one folder copied into another.
bool faz_copia(Session& s) {
  auto p = ask_folder_pair(s, FolderPrompt::Copy);
  if (!p) return false;
  auto done = copy_tables(
      s, p->source_path, p->dest_path, ask_to_wait(s),
      [&s](std::uint64_t, std::uint64_t) {
        return mens_ask(s, msg::kFramedQuestion, S("Espaço insuficente no Disco. (T)roque ou (A)bandona"_cp), "TA") == "T";
      },
      [&s, dest = p->dest](const std::string& name) { ui(s).bottom("Copiando para " + dest + " o arquivo " + name); });
  ui(s).bottom("");
  if (!done.ok()) {
    // A Busy status gets only the fixed stop message, without any file error.
    if (done.status().code() == StatusCode::Busy)
      message(s, {S("Cópia encerrada sem terminar."_cp)});
    else
      report_failure(s, done.status(), S("Cópia encerrada sem terminar."_cp));
    return false;
  }
  message(s, {count_of(done->size(), "tabela copiada para ", "tabelas copiadas para ") + p->dest});
  return true;
}

// Item 72: the tables of a folder of copies restored into another.
void traz_copia(Session& s) {
  auto p = ask_folder_pair(s, FolderPrompt::CopyBack);
  if (!p) return;
  // A source folder with no declaration tables is refused before anything is copied.
  if (declaration_tables(s, p->source_path).empty()) {
    message(s, {"O " + p->source + S(" não contém dados do KORVEX"_cp)});
    return;
  }
  auto done = restore_copies(s, p->source_path, p->dest_path, ask_to_wait(s),
                             [&s, dest = p->dest](const std::string& name) {
                               ui(s).bottom("Copiando para " + dest + " o arquivo " + name);
                             });
  ui(s).bottom("");
  if (!done.ok()) {
    report_failure(s, done.status(), S("Cópia encerrada sem terminar."_cp));
    return;
  }
  message(s, {count_of(done->tables.size(), "tabela restaurada em ", "tabelas restauradas em ") + p->dest});
}

}  // namespace

void register_backup_actions(Session& s) {
  // Each item's run says whether it made a verified archive or a complete
  // copy with nothing failed: only then does the reminder move (items 71 and
  // 73 to four days on; item 75 set it to today itself).
  struct Item {
    // Plain function pointers work here because none of the lambdas captures anything, which also
    // lets the table be constexpr.
    int id;
    bool (*run)(Session&);
    bool four_days;
  };
  static constexpr Item kItems[] = {
      {71,
       [](Session& x) {
         (void)avisosn(x, {S("Essa opção faz uma cópia direta dos dados"_cp), S("porém somente da pasta escolhida."_cp),
                           "Para copiar todas as pastas use Compacta todos"}, AskKind::Ok);
         return faz_copia(x);
       },
       true},
      {72, [](Session& x) { return traz_copia(x), false; }, false},
      {73,
       [](Session& x) {
         bool failed = false;
         return bkautoma(x, &failed);
       },
       true},
      {74, [](Session& x) { return voautoma(x), false; }, false},
      {75,
       [](Session& x) {
         bool made = false;
         (void)bkmanual(x, 1, {}, {}, &made);
         return made;
       },
       false},
      {76, [](Session& x) { return (void)vomanual(x, 1, {}, {}), false; }, false},
  };
  MenuActions& r = s.part<MenuActions>();
  for (const Item& item : kItems)
    r.add(kMainMenu, item.id, [item](Session& x) {
      const bool made = item.run(x);
      // Only a run that made something moves the reminder, and only items 71 and 73 move it four
      // days on.
      if (made && item.four_days) x.vars().set("ULTBACK", Value(x.clock().today() + 4));
      // Called after every item, so XDRIVE and ROTABACK are stored even after Esc or a failure.
      store_backup_settings(x, made);
      return MenuOutcome::Done;
    });
}

}  // namespace kx
